/*
 * Installs runtimes from a served file list and checks what is fetched, repaired, linked or
 * refused. The server's request counts are the measure of what an install downloaded, so their
 * place between the steps matters. The last test needs no server and hands a literal index to
 * `pick_runtime`.
 */
#include "q7-base/threads.hpp"
#include "q7-java/tests/java_hosts.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"

namespace q7::java {
namespace {

using MojangRuntimes = JavaHosts;

TEST_F(MojangRuntimes, OnlyWhatIsMissingOrChangedIsFetched)
{
    publish_mojang({{"bin/java", lzma_file("java", true)}, {"lib/a", raw_file("aaaa")}, {"lib/b", raw_file("bbbb")}});
    // The three installs run at once. They take turns, so the later ones find the files in place
    // and the total stays at one manifest and three files.
    parallel_for(3, 3, [&](std::size_t) { EXPECT_OK(install()); });
    EXPECT_EQ(server.count("/objects/*"), 4U) << "the list and three files, whoever came first";
    // The packed form was used for bin/java, so its raw route stays untouched.
    EXPECT_EQ(server.count(route_of("java")), 0U);
    EXPECT_EQ(test::files_below(paths.java_dir()),
              (std::vector<std::string>{"gamma/bin/java", "gamma/lib/a", "gamma/lib/b"}));

    server.forget_requests();
    // The index can no longer be had, yet the install goes on with what the first one stored. Only
    // the mode of bin/java is wrong, and that is put right without a download.
    server.reply("/all.json", {.status = 503});
    ASSERT_OK(os::set_mode(runtime() / "bin/java", os::mode_plain));
    const auto java = test::must(install());
    EXPECT_EQ(java.java, runtime() / "bin/java");
    EXPECT_EQ(java.version, "17.0.8");
    EXPECT_EQ(os::file_info(java.java)->mode, os::mode_executable);
    EXPECT_EQ(server.count("/objects/*"), 0U);

    test::write(runtime() / "lib/a", "damaged");
    ASSERT_OK(os::remove_file(java.java));
    ASSERT_OK(install());
    // One request is for the overwritten lib/a and one for the removed bin/java; neither lib/b nor
    // the manifest is fetched again.
    EXPECT_EQ(server.count("/objects/*"), 2U);
    EXPECT_EQ(test::read(runtime() / "lib/a"), "aaaa");
    EXPECT_EQ(test::read(java.java), "java");
}

TEST_F(MojangRuntimes, ADamagedFileIsNotTrustedAfterAFailedDownload)
{
    publish_mojang({{"bin/java", raw_file("java")}, {"lib/a", raw_file("aaaa")}});
    // The wrong content has the same four bytes of length as the right one, so only its digest
    // gives it away.
    test::write(runtime() / "lib/a", "xxxx");
    server.reply(route_of("aaaa"), {.status = 404});
    const auto failed = install();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().detail("component"), "gamma");

    server.serve(route_of("aaaa"), "aaaa");
    ASSERT_OK(install());
    EXPECT_EQ(test::read(runtime() / "lib/a"), "aaaa");
    // The count covers both installs: the failure over lib/a does not make bin/java be fetched
    // twice.
    EXPECT_EQ(server.count(route_of("java")), 1U);
}

TEST_F(MojangRuntimes, AnUnpackedFileIsCheckedToo)
{
    // The packed download matches its own digest and size, while the raw entry still describes
    // "java". The download therefore passes, and the mismatch shows only once the content is
    // unpacked.
    const auto packed_as = [&](const std::string& content) {
        auto file = raw_file("java");
        file.set("downloads",
                 json::Object{{"raw", file["downloads"]["raw"]}, {"lzma", lzma_file(content)["downloads"]["lzma"]}});
        publish_mojang({{"bin/java", file}});
        return install();
    };
    // Four bytes are expected: "jav" has three and "javac" five, so both fail on size, while
    // "lava" has four and fails on its digest.
    EXPECT_FAILS(packed_as("jav"), ErrorCode::size_mismatch, "size after decompression");
    EXPECT_FAILS(packed_as("javac"), ErrorCode::size_mismatch);
    EXPECT_FAILS(packed_as("lava"), ErrorCode::hash_mismatch);
    EXPECT_TRUE(test::files_below(paths.java_dir()).empty());
}

TEST_F(MojangRuntimes, LinksAreRealAndNothingIsWrittenThroughThem)
{
    // The links chain: a leads to legal/b, which leads to bin, so a/java reads bin/java. The
    // target of nowhere is not in the list, and no such link is made.
    publish_mojang({
        {"a", link("legal/b")},
        {"bin/java", raw_file("java")},
        {"legal/b", link("../bin")},
        {"nowhere", link("gone")},
    });
    ASSERT_OK(install());
    EXPECT_EQ(os::read_link(runtime() / "legal/b"), "../bin");
    EXPECT_EQ(test::read(runtime() / "a/java"), "java");
    EXPECT_FALSE(os::name_taken(runtime() / "nowhere"));

    // Here a turns from a link into a real folder. Were the old link left in place, writing a/java
    // would go through it and put "other" into bin/java.
    publish_mojang({{"a/java", raw_file("other")}, {"bin/java", raw_file("java")}, {"legal/b", link("../a")}});
    ASSERT_OK(install());
    EXPECT_EQ(test::read(runtime() / "bin/java"), "java");
    EXPECT_EQ(test::read(runtime() / "legal/b/java"), "other");
}

TEST_F(MojangRuntimes, RefusesAListThatLeadsOutsideOrHoldsNoJava)
{
    // Seen from lib/out, two steps up already leave the runtime, so the last target is refused
    // although it comes back into the same folder.
    for (const char* target : {"/etc/passwd", "C:x", "../../x", "../../gamma/lib"}) {
        publish_mojang({{"lib/out", link(target)}});
        EXPECT_FAILS(install(), ErrorCode::unsafe_path, "a runtime link points outside") << target;
    }
    publish_mojang({{"../x", raw_file("x")}});
    EXPECT_FAILS(install(), ErrorCode::unsafe_path);
    publish_mojang({{"bin", json::Object{{"type", "directory"}}}});
    EXPECT_FAILS(install(), ErrorCode::not_found, "java executable not found");
}

TEST_F(MojangRuntimes, AFreshIndexIsRemembered)
{
    publish_mojang({});
    // The fixture's own context holds an index for no time at all, so this test needs one with an
    // hour's lifetime.
    const JavaContext patient(paths, context.http(), {.runtime_index_url = server.url("/all.json"), .index_ttl = 1h});
    const auto first = test::must(patient.fetch_java_runtime_index());
    EXPECT_EQ(patient.fetch_java_runtime_index(), first);
}

TEST(RuntimeIndex, PicksTheNamedComponentElseTheLatestOfTheMajor)
{
    const auto entry = [](const char* name, const char* released) { return RuntimeEntry{{}, {name, released}}; };
    const RuntimeIndex index{{"linux",
                              {
                                  {"alpha", {}},
                                  {"beta", {entry("17.0.1", "2021")}},
                                  {"gamma", {entry("17.0.8", "2023")}},
                                  {"gamma-snapshot", {entry("17.0.9", "2024")}},
                                  {"jre-legacy", {entry("8u202", "2020")}},
                                  {"minecraft-java-exe", {entry("14", "2021")}},
                              }}};
    // An empty component name stands for no pick.
    const auto picked = [&](const JavaNeed& need, Target target = linux_x64) {
        return pick_runtime(index, target, need).value_or(MojangRuntime()).component;
    };
    // A named component wins if it has an entry. The name alpha has none, so the major decides:
    // gamma of 2023 beats beta of 2021, and the later gamma-snapshot is passed over. The entry for
    // 14 is not picked although its major fits, and Linux on arm64 has no list here.
    EXPECT_EQ(picked({17, "beta"}), "beta");
    EXPECT_EQ(picked({17, "alpha"}), "gamma");
    EXPECT_EQ(picked({8}), "jre-legacy");
    EXPECT_EQ(picked({14}), "");
    EXPECT_EQ(picked({17}, {Os::linux, Arch::arm64}), "");
}

} // namespace
} // namespace q7::java
