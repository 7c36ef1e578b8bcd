/*
 * Unpacks Java archives directly, then installs Adoptium and vendor builds from the local server.
 * An Adoptium build is replaced as a whole folder, and the request counts tell whether an install
 * reused what was there. Whether a source service exists depends on the environment variable
 * Q7_SRC_URL: the `Vendors` fixture points it at the server, and tests that need Adoptium's own
 * answer for a named vendor unset it.
 */
#include "q7-archive/zip_writer.hpp"
#include "q7-base/digest.hpp"
#include "q7-java/adoptium.hpp"
#include "q7-java/package.hpp"
#include "q7-java/runtime_folder.hpp"
#include "q7-java/tests/java_hosts.hpp"
#include "q7-java/vendor.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-os/process.hpp"

#include <thread>

namespace q7::java {
namespace {

using Names = std::vector<std::string>;

TEST(JavaPackage, DropsTheTopFolderAndCopiesLinks)
{
    const test::TempDir dir;
    // The modes 0700 and 0444 are neither of the two that a runtime's files end up with, so the
    // checks below show that modes are set anew and not carried over.
    ASSERT_OK(os::set_mode(test::write(dir / "in/top/bin/java", "java"), 0700));
    ASSERT_OK(os::set_mode(test::write(dir / "in/top/legal/a/LICENSE", "free"), 0444));
    ASSERT_OK(os::create_hard_link(dir / "in/top/legal/a/LICENSE", dir / "in/top/legal/hard"));
    ASSERT_OK(os::create_symlink("../bin/java", dir / "in/top/legal/soft"));
    ASSERT_OK(os::create_symlink("bin", dir / "in/top/folder"));
    test::write(dir / "in/loose", "");
    // Sorting stores legal/a/LICENSE before legal/hard, so the latter is the entry that refers
    // back to the former. The upper-case ending shows that letter case in the package name does
    // not matter.
    run_tool(dir / "in", "tar", {"--sort=name", "-czf", "../p.TGZ", "."});

    ASSERT_OK(extract_java_package(dir / "p.TGZ", dir / "out", {}));
    // The file loose lies beside the top folder and is left out.
    EXPECT_EQ(test::files_below(dir / "out"), (Names{"bin/java", "legal/a/LICENSE", "legal/hard", "legal/soft"}));
    EXPECT_EQ(test::read(dir / "out/legal/hard"), "free");
    // A symbolic link to a file comes out as a copy with the mode of its target, here that of
    // bin/java.
    EXPECT_EQ(os::link_info(dir / "out/legal/soft")->mode, os::mode_executable);
    EXPECT_EQ(os::link_info(dir / "out/legal/a/LICENSE")->mode, os::mode_plain);

    // The target exists in the archive, but beside the top folder, so the link leaves the part
    // that is unpacked.
    ASSERT_OK(os::create_symlink("../loose", dir / "in/top/out"));
    run_tool(dir / "in", "tar", {"-czf", "../p.TGZ", "."});
    EXPECT_FAILS(extract_java_package(dir / "p.TGZ", dir / "out", {}), ErrorCode::unsafe_path, "points outside it");
}

TEST(JavaPackage, ReadsZipAndNothingElse)
{
    const test::TempDir dir;
    ASSERT_OK(archive::write_zip(dir / "a.zip", {{"top/bin/java.exe", std::string()}, {"top/../x", std::string()}}));
    EXPECT_FAILS(extract_java_package(dir / "a.zip", dir / "out", {}), ErrorCode::unsafe_path);
    // The entry before the refused one has already been written. A failed extraction can leave
    // files behind, so a caller must not unpack straight over a runtime in use.
    EXPECT_EQ(test::files_below(dir.path()), (Names{"a.zip", "out/bin/java.exe"}));
    // No such file was made: the name alone decides, before any attempt to open it.
    EXPECT_FAILS(extract_java_package(dir / "a.tar.xz", dir / "out", {}), ErrorCode::unsupported);
}

using Adoptium = JavaHosts;

TEST_F(Adoptium, IsReplacedOnlyByAWholeNewerBuild)
{
    // An empty Mojang index has nothing for this platform, which sends the install on to Adoptium.
    server.serve("/all.json", "{}");
    // Published only as a JDK, so the install has to go past the empty JRE answer.
    publish_adoptium(package_with("bin/java", "one"), "jdk");
    const auto java = test::must(install());
    EXPECT_EQ(java.java, runtime("adoptium-17") / "bin/java");
    EXPECT_EQ(java.source, JavaSource::adoptium);
    server.forget_requests();
    ASSERT_OK(install());
    // The same build is still on offer, so the folder is kept and no package is fetched.
    EXPECT_EQ(server.count("/v3/binary/*"), 0U);

    // Neither a package without Java nor an unreadable one may touch the build in place, which
    // still reads "one" afterwards.
    publish_adoptium(package_with("README", "no Java here"));
    EXPECT_FAILS(install(), ErrorCode::not_found, "java executable not found");
    publish_adoptium("not an archive");
    EXPECT_FALSE(install());
    EXPECT_EQ(test::read(java.java), "one");

    // The home follows where bin/java lies inside the package. The old bin/java is gone from the
    // list below because the folder is swapped, not merged.
    publish_adoptium(package_with("Contents/Home/bin/java", "two"));
    EXPECT_EQ(test::must(install()).home, runtime("adoptium-17") / "Contents/Home");
    EXPECT_EQ(test::files_below(paths.java_dir()),
              (Names{"adoptium-17/.q7-adoptium", "adoptium-17/Contents/Home/bin/java"}));
}

TEST_F(Adoptium, GivesADevelopmentKitOnlyAsOne)
{
    publish_adoptium(package_with("bin/java", "runtime"));
    // Only a JRE is published, and a request for a development kit does not settle for it.
    EXPECT_FAILS(install_adoptium_jdk(context, linux_x64, 17, {}), ErrorCode::unsupported, "no Java of this version");
    publish_adoptium(package_with("bin/java", "kit"), "jdk");
    const auto kit = test::must(install_adoptium_jdk(context, linux_x64, 17, {}));
    EXPECT_EQ(kit.home, runtime("adoptium-jdk-17"));
    // The kit has a folder name of its own, so it neither creates nor replaces the runtime of the
    // same major.
    EXPECT_FALSE(fs::exists(runtime("adoptium-17")));
}

TEST_F(Adoptium, KeepsTheOldBuildWhileAProgramRunsFromIt)
{
    server.serve("/all.json", "{}");
    // The package holds a real program, because a process has to be running from the runtime's
    // folder when the next build arrives.
    publish_adoptium(package_with("bin/java", test::read("/bin/sleep")));
    const auto java = test::must(install());
    ASSERT_OK(os::set_mode(java.java, 0700));
    auto game = test::must(os::Child::spawn({.program = java.java, .args = {"600"}}));
    publish_adoptium(package_with("bin/java", "two"));
    ASSERT_OK(install());
    // The old build has been moved aside under .replaced, and clearing leaves it there while the
    // child still runs from it.
    remove_replaced_runtimes(context);
    EXPECT_EQ(test::read(java.java), "two");
    EXPECT_TRUE(fs::exists(paths.java_dir() / ".replaced/adoptium-17.1/bin/java"));

    game.signal(os::Signal::kill, os::Reach::process);
    // The child must have ended before the second clearing, or its folder would be kept once more.
    game.wait({});
    remove_replaced_runtimes(context);
    EXPECT_EQ(test::files_below(paths.java_dir()), (Names{"adoptium-17/.q7-adoptium", "adoptium-17/bin/java"}));
    EXPECT_FALSE(fs::exists(paths.java_dir() / ".replaced"));
}

TEST_F(Adoptium, IsReplacedWhileAnotherInstallClearsTheReplacedRuntimes)
{
    server.serve("/all.json", "{}");
    // The thread asks for clearing without pause until the test body ends; its destructor then
    // requests the stop and joins, before the fixture's `context` goes away.
    std::jthread clearing([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            remove_replaced_runtimes(context);
        }
    });
    for (int build = 0; build < 20; ++build) {
        // Each number gives a package with another checksum, so every round after the first has a
        // build to replace while the clearing runs.
        publish_adoptium(package_with("bin/java", std::to_string(build)));
        ASSERT_OK(install()) << build;
    }
}

TEST_F(Adoptium, IsOneRuntimeWhetherNamedOrChosenForTheVersion)
{
    // Without a source service, both the named vendor and the automatic choice take Adoptium's own
    // answer.
    const test::ScopedEnv no_service{"Q7_SRC_URL", std::nullopt};
    server.serve("/all.json", "{}");
    const auto package = package_with("bin/java", "java");
    publish_adoptium(package);
    server.serve("/release.tar.gz", package);
    const meta::VersionJson version{.id = "1.20.1", .java_version = meta::JavaVersion{"java-runtime-gamma", 17}};
    const auto named = [&] { return select_java(context, index, JavaVendor{"adoptium"}, version, linux_x64, {}); };
    // The named choice downloads from the link in the asset list and the automatic one from the
    // binary route, so both are added up.
    const auto downloads = [&] { return server.count("/release.tar.gz") + server.count("/v3/binary/*"); };

    const auto by_name = test::must(named());
    EXPECT_EQ(test::must(install()).home, by_name.home);
    EXPECT_EQ(downloads(), 1U);

    // The same again in the other order: the automatic choice installs first and the named one
    // must recognise its work, which adds a single download.
    fs::remove_all(by_name.home);
    ASSERT_OK(install());
    ASSERT_OK(named());
    EXPECT_EQ(downloads(), 2U);
}

TEST_F(Adoptium, SaysWhyThereIsNoJava)
{
    EXPECT_FAILS(install(17, {Os::windows, Arch::arm32}), ErrorCode::unsupported, "platform=windows-arm32");
    // The platform is refused before anything is asked of the server.
    EXPECT_EQ(server.count(), 0U);

    // Adoptium answers with an empty list and Mojang's index is not served at all. The error
    // carries both outcomes, Mojang's 404 as a detail of the final failure.
    server.serve("/v3/assets/*", "[]");
    const auto failed = install(11);
    EXPECT_FAILS(failed, ErrorCode::unsupported, "reason=javaUnavailable");
    EXPECT_FAILS(failed, ErrorCode::unsupported, "mojang_error=HTTP 404");
}

TEST_F(Adoptium, IsTheVendorListWhereNoSourceServiceIsConfigured)
{
    const test::ScopedEnv no_service{"Q7_SRC_URL", std::nullopt};
    const auto package = package_with("bin/java", "java");
    publish_adoptium(package);
    const auto items = test::must(list_vendor_java(context, 17));
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].vendor, "adoptium");
    EXPECT_TRUE(items[0].available);
    EXPECT_EQ(items[0].url, server.url("/release.tar.gz"));
    EXPECT_EQ(items[0].sha256, digest_hex(Algorithm::sha256, package));
    EXPECT_EQ(items[0].version, "17.0.9+9");
}

// Makes the server the source service as well, with one vendor build to offer. `package` must stay
// declared before `zulu`, whose SHA-1 is computed from it.
class Vendors : public JavaHosts {
protected:
    /// Zulu has no JRE, and `item` as its JDK.
    void publish(const VendorItem& item)
    {
        // The vendor list is cached for hours, so without this a second `publish` in one test
        // would go unseen.
        fs::remove_all(context.cache_dir());
        server.on("/java/list", [=](const test::HttpRequest& request) {
            const auto listed = request.query.at("image") == "jdk" ? item : VendorItem{.vendor = "zulu"};
            return test::HttpReply{.body = R"({"items":[)" + json::compact(listed) + "]}"};
        });
    }

    Result<InstalledJava> select(std::string vendor = "zulu", Target target = linux_x64)
    {
        // The empty version names no Java and so needs Java 8, which is why the folders below end
        // in 8.
        return select_java(context, index, JavaVendor{std::move(vendor)}, {}, target, {});
    }

    test::ScopedEnv source{"Q7_SRC_URL", server.url()};
    std::string package = package_with("bin/java", "java");
    VendorItem zulu{
        .vendor = "zulu",
        .available = true,
        .url = server.url("/zulu-8+9.tar.gz"),
        .sha1 = Sha1::of(package).str(),
    };
};

TEST_F(Vendors, InstallsTheJdkOfAVendorWithoutJre)
{
    server.serve("/zulu*", package);
    publish(zulu);
    // The JRE entry is unavailable, and the list puts the vendor's JDK in its place.
    EXPECT_TRUE(test::must(list_vendor_java(context, 8)).at(0).available);
    EXPECT_EQ(test::must(select()).java, runtime("zulu-8") / "bin/java");
    // A build for another architecture goes into a folder with the target in its name, so the two
    // do not replace each other.
    EXPECT_EQ(test::must(select("zulu", {Os::linux, Arch::arm64})).home, runtime("zulu-8-linux-arm64"));

    server.forget_requests();
    ASSERT_OK(select());
    // The list comes from the cache and the package is already installed, so not even one request
    // is made.
    EXPECT_EQ(server.count(), 0U);
}

TEST_F(Vendors, RefusesWhatCannotBeTrusted)
{
    // Changes one field of a good item, publishes it and selects it, so each failure below has a
    // single cause.
    const auto with = [&](auto VendorItem::* field, const auto& value) {
        auto item = zulu;
        item.*field = value;
        publish(item);
        return select();
    };
    server.serve("/zulu*", package);
    // Vendor names are compared letter for letter.
    EXPECT_FAILS(select("Zulu"), ErrorCode::other, "unknown Java vendor");
    EXPECT_FAILS(with(&VendorItem::url, std::nullopt), ErrorCode::unsupported, "javaVendorUnavailable");
    // This URL begins with the allowed origin, but what follows makes that part user information
    // and "other" the host. The slash required after the origin is what rejects it.
    EXPECT_FAILS(with(&VendorItem::url, server.url("@other/a.zip")), ErrorCode::other, "not an official vendor host");
    EXPECT_FAILS(with(&VendorItem::sha1, ""), ErrorCode::other, "has no checksum");
    // The right SHA-1 is still there; a second digest that does not match is enough to fail.
    EXPECT_FAILS(with(&VendorItem::sha256, std::string(64, '0')), ErrorCode::hash_mismatch);
    EXPECT_FAILS(with(&VendorItem::filename, "a.7z"), ErrorCode::unsupported, "file=a.7z");
    // The ending is acceptable, so it is the path check that stops this name.
    EXPECT_FAILS(with(&VendorItem::filename, "../a.zip"), ErrorCode::unsafe_path);
}

TEST_F(Vendors, AdoptiumsLatestBuildIsOneWhetherNamedOrChosenForTheVersion)
{
    server.serve("/all.json", "{}");
    publish_adoptium(package);
    // The service's list, kept for hours, may still name the build before.
    const auto older = package_with("bin/java", "older");
    server.serve("/older.tar.gz", older);
    publish({.vendor = "adoptium",
             .available = true,
             .url = server.url("/older.tar.gz"),
             .sha256 = digest_hex(Algorithm::sha256, older)});
    const meta::VersionJson version{.id = "1.20.1", .java_version = meta::JavaVersion{"java-runtime-gamma", 17}};
    const auto downloads = [&] { return server.count("/older.tar.gz") + server.count("/v3/binary/*"); };

    // If the two choices followed different builds, each call would replace the other's folder and
    // two rounds would cost four downloads instead of one.
    for (int round = 0; round < 2; ++round) {
        ASSERT_OK(install());
        ASSERT_OK(select_java(context, index, JavaVendor{"adoptium"}, version, linux_x64, {}));
    }
    EXPECT_EQ(downloads(), 1U);
    EXPECT_EQ(test::read(runtime("adoptium-17") / "bin/java"), "java");
}

} // namespace
} // namespace q7::java
