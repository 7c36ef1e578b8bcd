/*
 * Checks how a mod jar is judged against a game version and loader. The range tests cover the two
 * notations in which mods state versions, the metadata test reads descriptors out of small jars,
 * and the verdict test runs the whole path: write a jar, read its metadata, build its row. Answers
 * have three states throughout, as a range that can't be read is neither a match nor a mismatch.
 */
#include "q7-pack/mods/verdict.hpp"
#include "q7-pack/mods/version_range.hpp"
#include "q7-pack/tests/fixture.hpp"

namespace q7::pack {
namespace {

// An empty holds means that the question can't be answered, which a test must tell from false.
struct RangeCase {
    const char* range;
    const char* version;
    std::optional<bool> holds;
};

TEST(VersionRange, MavenIntervals)
{
    // A bare 1.20 takes in 1.20.1, while round brackets around one version mean just that version.
    // Several intervals are alternatives, but one broken interval spoils the answer: [1.20],[1.20
    // gives none for 1.20 although its first part would match. Even * gives none for a snapshot
    // such as 23w31a.
    for (const auto& [range, version, holds] : std::vector<RangeCase>{
             {"[1.20,1.21)", "1.20", true},
             {"[1.20,1.21)", "1.21.0", false},
             {"(1.20,]", "1.20", false},
             {"(,1.20]", "1.20-pre1", true},
             {"(1.18.2)", "1.18.2", true},
             {"[1.19],[1.20.1]", "1.20.1", true},
             {"[1.19],[1.20.1]", "1.20", false},
             {"1.20", "1.20.1", true},
             {"1.20.0", "1.20", false},
             {" * ", "1.7.10", true},
             {"*", "23w31a", {}},
             {"[1.20],[1.20", "1.20", {}},
             {"[x,1.21)", "1.20", {}},
         }) {
        EXPECT_EQ(maven_range_matches(range, version), holds) << range << " for " << version;
    }
}

TEST(VersionRange, Comparators)
{
    // Terms parted by spaces must all hold. ~1.20.1 ends before 1.21, while ^1.19 reaches 1.20. A
    // wildcard outweighs its operator, so >=1.20.x refuses 1.21. An unreadable term leaves no
    // answer, even where <1 has already failed for 1.20.
    for (const auto& [range, version, holds] : std::vector<RangeCase>{
             {">=1.20- <1.21-", "1.20.4", true},
             {">1.20 <=1.21", "1.20.0", false},
             {"~1.20.1", "1.20.4", true},
             {"~1.20.1", "1.21", false},
             {"~1", "1.20", false},
             {"^1.19", "1.20", true},
             {"1.20.x", "1.20.2", true},
             {">=1.20.x", "1.21", false},
             {"=1.20", "1.20.0", true},
             {"*", "26.2", true},
             {"<1 >=foo", "1.20", {}},
         }) {
        EXPECT_EQ(comparator_range_matches(range, version), holds) << range << " for " << version;
    }
}

// The argument is raw JSON, so a string needs its own quotes, and an array or null works too.
Files::value_type fabric_json(const std::string& minecraft)
{
    return {"fabric.mod.json", R"({"id":"lamp","name":"Lamp","depends":{"minecraft":)" + minecraft + "}}"};
}

Files::value_type mods_toml(const std::string& dependency, const std::string& range)
{
    return {"META-INF/mods.toml",
            "[[mods]]\nmodId='lamp'\nversion='${file.jarVersion}'\n[[dependencies.lamp]]\nmodId='" + dependency +
                "'\nversionRange='" + range + "'"};
}

TEST(ModMetadata, MergesTheDescriptorsOfAllLoaders)
{
    const test::TempDir dir;
    const auto read = [&](const Files& files) {
        return read_mod_meta(write_zip(dir / "a.jar", files)).value_or(ModMeta());
    };

    // The Fabric descriptor wins on id and name, and Quilt's fills in the missing version. The 7
    // is skipped as no string. Alternatives within one descriptor are joined by ||, different
    // descriptors by a semicolon.
    const auto both = read({fabric_json(R"(["1.20",7,"1.20.1"])"), {"quilt.mod.json", R"({"quilt_loader":{"id":"other",
        "version":"2.0","depends":["x",{"id":"minecraft","versions":">=1.20"}]}})"}});
    EXPECT_EQ(std::tie(both.id, both.name, both.version), std::tuple("lamp", "Lamp", "2.0"));
    EXPECT_THAT(both.loaders, ElementsAre("fabric", "quilt"));
    EXPECT_EQ(build_mod_row({.meta = both}, {}).mc, "1.20 || 1.20.1 ; >=1.20");

    const auto neoforge = read({{"META-INF/neoforge.mods.toml", ""}, mods_toml("neoforge", "[21,)")});
    EXPECT_THAT(neoforge.loaders, ElementsAre("neoforge"));
    EXPECT_EQ(neoforge.version, std::nullopt);

    // A broken mcmod.info still tells old Forge by being there, whereas a broken mods.toml tells
    // nothing.
    EXPECT_THAT(read({{"mcmod.info", "[{,"}, {"META-INF/mods.toml", "= no"}}).loaders, ElementsAre("legacyforge"));
    EXPECT_FALSE(read_mod_meta(test::write(dir / "text.jar", "no zip")));

    // A descriptor that is no UTF-8 text, or beyond 4 MiB, is no descriptor at all.
    const auto unreadable =
        read({{"mcmod.info", std::string(4 * 1024 * 1024 + 1, ' ')}, {"fabric.mod.json", "{\"id\":\"lamp\xff\"}"}});
    EXPECT_THAT(unreadable.loaders, testing::IsEmpty());
    EXPECT_EQ(unreadable.id, std::nullopt);
    EXPECT_THAT(read({{"mcmod.info", "\xfe[]"}}).loaders, testing::IsEmpty());
    const auto info = read_mod_jar_info(write_zip(dir / "b.jar", {fabric_json("\"1.20\"")}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->id, "lamp");
    EXPECT_THAT(info->loaders, ElementsAre("fabric"));
}

TEST(ModVerdicts, FollowLoaderThenVersionThenHints)
{
    using enum LoaderKind;
    struct Case {
        const char* name;
        Files::value_type descriptor;
        const char* mc;
        LoaderSpec loader;
        ModReason reason;
    };
    const Files::value_type old_forge{"mcmod.info", R"({"modList":[{"mcversion":"1.12.2"}]})"};
    const auto silent = fabric_json("null");
    const test::TempDir dir;
    for (const auto& [name, descriptor, mc, loader, reason] : std::vector<Case>{
             {"any.jar", silent, "1.20.1", {vanilla}, ModReason::vanilla},
             {"empty.jar", {"a.class", ""}, "1.20.1", {forge}, ModReason::no_metadata},
             {"either.jar", fabric_json(R"([">=1.20","1.19.4","?"])"), "1.19.4", {quilt}, ModReason::fits},
             {"older-1.21.jar", fabric_json(R"("~1.20")"), "1.21", {fabric}, ModReason::wrong_version},
             {"modern.jar", mods_toml("minecraft", "*"), "1.12.2", {forge}, ModReason::wrong_loader},
             {"old.jar", old_forge, "1.12.2", {forge}, ModReason::fits},
             {"old.jar", old_forge, "1.7.10", {forge}, ModReason::wrong_version},
             {"old.jar", old_forge, "1.16.5", {forge}, ModReason::wrong_loader},
             {"forge.jar", mods_toml("minecraft", "[1.20,)"), "1.20.1", {neoforge}, ModReason::fits},
             {"forge.jar", mods_toml("minecraft", "[1.20,)"), "1.20.6", {neoforge}, ModReason::wrong_loader},
             {"range.jar", mods_toml("forge", "[47,)"), "1.20.1", {forge, "47.2.0"}, ModReason::loader_range},
             {"range.jar", mods_toml("forge", "[46,)"), "1.20.1", {forge, "47.2.0"}, ModReason::no_version_info},
             {"lamp-0.5+mc1.20.1.jar", silent, "1.20.1", {quilt}, ModReason::file_name},
             {"lamp-Forge-1.20.1.jar", silent, "1.20.1", {quilt}, ModReason::no_version_info},
             {"lamp-1.20.10-2.1.20.1.jar", silent, "1.20.1", {quilt}, ModReason::no_version_info},
             {"lamp-1.20.1.jar", silent, "1.20", {quilt}, ModReason::no_version_info},
         }) {
        const ModFile mod{.path = dir / name, .meta = read_mod_meta(write_zip(dir / name, {descriptor}))};
        EXPECT_EQ(enum_name(build_mod_row(mod, {mc, loader, true}).reason), enum_name(reason)) << name << " on " << mc;
        // With the last field false the same mods all fit, whatever their reason was above.
        EXPECT_EQ(build_mod_row(mod, {mc, loader, false}).verdict, ModVerdict::fits);
    }
}

} // namespace
} // namespace q7::pack
