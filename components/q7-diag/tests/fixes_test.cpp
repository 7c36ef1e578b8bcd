/*
 * Checks how a diagnosed fix is carried out on an instance record and on the files of its mods
 * folder. A context supplies the game directory, memory and callbacks, a small helper wraps a fix
 * in a diagnosis, and applying it changes the instance in place and returns notes, or an error
 * whose text or reason is compared. Files live in a temporary directory, so the tests can look at
 * what was renamed. Others cover merging a fix into a record edited meanwhile, choosing between
 * duplicates and matching the names of missing mods.
 */
#include "q7-archive/zip_writer.hpp"
#include "q7-diag/fixes.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace q7::diag {
namespace {

Diagnosis with_fix(std::string kind, std::map<std::string, std::string> args = {})
{
    return {.rule_id = "test.rule", .fix = Fix{std::move(kind), std::move(args)}};
}

TEST(Fixes, RaiseMemoryDoublesWithinHalfTheMachine)
{
    // In order: 0 gives 4096, 4096 doubles to 8192, and 8192 already is half of 16384. A setting
    // of 12000 comes down to that half. On the smallest machine half is 1500, but the result is
    // 2048.
    for (const auto& [current, ram, raised] : std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint32_t>>{
             {0, 16384, 4096}, {4096, 16384, 8192}, {8192, 16384, 8192}, {12000, 16384, 8192}, {4096, 3000, 2048}}) {
        EXPECT_EQ(raised_memory_mb(current, ram), raised) << current << " of " << ram;
    }
}

TEST(Fixes, ChangeTheRecordAsTheRuleSays)
{
    const test::TempDir game;
    const FixContext context{
        .game_dir = game.path(),
        .ram_mb = 16384,
        .automatic_heap_mb = 6000,
        .version_java = [](const Instance&) -> Result<std::optional<std::uint32_t>> { return 17; }};
    auto instance = new_instance("a", "A", "1.21.1");
    instance.jvm_args = {"-Xms2G", "-Xmx4G"};

    // The rule's argument is a prefix: "-Xms" takes out "-Xms2G". The note names it as the rule
    // wrote it.
    auto outcome = test::must(apply_fix(context, instance, with_fix("remove_jvm_arg", {{"arg", "-Xms"}})));
    EXPECT_THAT(instance.jvm_args, testing::ElementsAre("-Xmx4G"));
    EXPECT_THAT(outcome.notes, testing::ElementsAre("jvmArgs:-Xms"));

    // Without a setting of its own the game had the automatic heap, which is what is doubled: never lowered.
    test::must(apply_fix(context, instance, with_fix("raise_memory")));
    // Twice the automatic 6000 would be 12000, and half of 16384 holds it to 8192.
    EXPECT_EQ(instance.memory_mb, 8192U);

    // The callback says this version wants 17, so a rule asking for 17 sets the automatic choice,
    // while 8 differs and is pinned.
    test::must(apply_fix(context, instance, with_fix("set_java", {{"major", "17"}})));
    EXPECT_EQ(instance.java, JavaChoice(JavaAuto{}));
    test::must(apply_fix(context, instance, with_fix("set_java", {{"major", "8"}})));
    EXPECT_EQ(instance.java, JavaChoice(JavaMajor{8}));
    EXPECT_EQ(apply_fix(context, instance, with_fix("set_java", {{"major", "{classver_java}"}})).error().message,
              "bad Java version in rule");
    // Back to automatic first, so that the pinned 17 checked below can only come from the offline
    // fix.
    instance.java = JavaAuto{};
    FixContext offline = context;
    offline.version_java = [](const Instance&) -> Result<std::optional<std::uint32_t>> {
        return ErrorInfo(ErrorCode::offline, "no network");
    };
    EXPECT_THAT(test::must(apply_fix(offline, instance, with_fix("set_java", {{"major", "17"}}))).notes,
                testing::ElementsAre("java:17"));
    EXPECT_EQ(instance.java, JavaChoice(JavaMajor{17})) << "a version that did not install still gets the rule's Java";

    EXPECT_EQ(apply_fix(context, instance, with_fix("update_loader")).error().message,
              "this instance has no mod loader");
    EXPECT_TRUE(test::must(apply_fix(context, instance, with_fix("update_gpu_driver"))).advice);
    EXPECT_EQ(apply_fix(context, instance, with_fix("Raise_Memory")).error().message, "unknown fix kind in rules");
    EXPECT_EQ(apply_fix(context, instance, {.rule_id = "r"}).error().detail("reason"), "noAutoFix");
}

// Java also takes options from its environment variables and the loader's profile: the instance's own stay.
TEST(Fixes, AJavaOptionThatTheInstanceLacksChangesNothingAndSaysWhereItComesFrom)
{
    for (const auto& [variable, note] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "jvmArgOutside:-Xss1k"}, {"_JAVA_OPTIONS", "jvmArgEnv:_JAVA_OPTIONS"}}) {
        // The variable lookup knows one option only, and its answer decides the note: no variable
        // gives the outside note, a name gives the one with that name.
        const FixContext context{
            .jvm_arg_variable = [&](std::string_view arg) { return arg == "-Xss1k" ? variable : std::nullopt; }};
        auto instance = new_instance("a", "A", "1.21.1");
        instance.jvm_args = {"-Xms2G", "-Xmx4G"};
        const auto outcome = test::must(apply_fix(context, instance, with_fix("remove_jvm_arg", {{"arg", "-Xss1k"}})));
        EXPECT_THAT(instance.jvm_args, testing::ElementsAre("-Xms2G", "-Xmx4G")) << note;
        EXPECT_THAT(outcome.notes, testing::ElementsAre(note));
        EXPECT_TRUE(outcome.advice) << note;
    }
}

TEST(Fixes, ASwitchedOffFileIsNeverReplaced)
{
    const test::TempDir game;
    const FixContext context{.game_dir = game.path()};
    auto instance = new_instance("a", "A", "1.21.1");
    test::write(game / "mods/a.jar", "new");
    test::write(game / "mods/a.jar.disabled", "old");
    test::write(game / "mods/b.jar", "b");

    // The name a.jar.disabled is taken, so the fix fails instead of writing over the older file.
    EXPECT_FALSE(apply_fix(context, instance, with_fix("disable_mod", {{"files", "mods/a.jar"}})));
    EXPECT_EQ(test::read(game / "mods/a.jar.disabled"), "old");
    // The file is found by its last part: the folder "x" and the backslash are dropped, and b.jar
    // is looked for in mods.
    const auto outcome = test::must(apply_fix(context, instance, with_fix("disable_mod", {{"files", "x\\b.jar"}})));
    EXPECT_THAT(outcome.notes, testing::ElementsAre("disabled:mods/b.jar"));
    EXPECT_TRUE(os::is_file(game / "mods/b.jar.disabled"));
    EXPECT_EQ(apply_fix(context, instance, with_fix("disable_mod", {{"mods", "b"}})).error().detail("reason"),
              "modNotFound");
    // Commas and spaces both split, quotes are stripped, and the ids come sorted with the repeated
    // a once.
    EXPECT_THAT(split_mod_ids("b, 'a',a c"), testing::ElementsAre("a", "b", "c"));
}

// A fix that stops half way has switched some files off already: the saved record has to say so.
TEST(Fixes, EachTrackedFileSwitchedOffIsSavedAtOnce)
{
    const test::TempDir game;
    std::vector<Instance> saved;
    const FixContext context{.game_dir = game.path(), .save_instance = [&](const Instance& each) -> Result<void> {
                                 saved.push_back(each);
                                 return {};
                             }};
    auto instance = new_instance("a", "A", "1.21.1");
    for (const auto* file : {"mods/a.jar", "mods/b.jar"}) {
        test::write(game / file, file);
        instance.content.push_back({.file = test::must(normalize_rel_path(file)), .enabled = true});
    }
    // Blocks the second file: a.jar is renamed and saved, then b.jar stops the fix.
    test::write(game / "mods/b.jar.disabled", "old");

    EXPECT_FALSE(apply_fix(context, instance, with_fix("disable_mod", {{"files", "a.jar, b.jar"}})));
    // One save, made after a.jar. It shows that file under its new name and switched off, and
    // b.jar still on.
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_EQ(saved[0].content[0].file.str(), "mods/a.jar.disabled");
    EXPECT_FALSE(saved[0].content[0].enabled);
    EXPECT_TRUE(saved[0].content[1].enabled);
    EXPECT_EQ(test::read(game / "mods/b.jar.disabled"), "old");
}

// A repair or an install can take minutes, while the player goes on changing the instance.
TEST(Fixes, ASaveCarriesOverOnlyWhatTheFixChanged)
{
    const test::TempDir game;
    const FixContext context{.game_dir = game.path(), .ram_mb = 16384};
    const auto entry = [](const char* file) {
        return InstalledContent{.file = test::must(normalize_rel_path(file)), .enabled = true};
    };
    test::write(game / "mods/a.jar", "a");
    auto before = new_instance("a", "A", "1.21.1");
    before.jvm_args = {"-Xss1k", "-Xmx4G"};
    before.content = {entry("mods/a.jar"), entry("mods/b.jar")};
    auto after = before;
    for (const auto& fix : {with_fix("remove_jvm_arg", {{"arg", "-Xss"}}), with_fix("raise_memory"),
                            with_fix("disable_mod", {{"files", "a.jar"}})}) {
        test::must(apply_fix(context, after, fix));
    }
    auto current = before;
    current.name = "Renamed";
    current.jvm_args.emplace_back("-Dplayer=1");
    // The player removed b.jar and added c.jar, which moves a.jar from first to second place, so
    // entries cannot be matched by position.
    current.content = {entry("mods/c.jar"), entry("mods/a.jar")};
    current.content[1].locked = true;

    carry_fix_changes(before, after, current);

    EXPECT_EQ(current.name, "Renamed");
    EXPECT_THAT(current.jvm_args, testing::ElementsAre("-Xmx4G", "-Dplayer=1"));
    EXPECT_EQ(current.memory_mb, 4096U);
    ASSERT_EQ(current.content.size(), 2U) << "the entry removed meanwhile stays removed";
    EXPECT_EQ(current.content[0], entry("mods/c.jar"));
    EXPECT_EQ(current.content[1].file.str(), "mods/a.jar.disabled");
    EXPECT_FALSE(current.content[1].enabled);
    // The lock was set only in the player's copy, so taking the whole entry from the fixed record
    // would lose it.
    EXPECT_TRUE(current.content[1].locked);
}

} // namespace
} // namespace q7::diag

namespace q7::diag {
namespace {

TEST(Fixes, ADuplicateKeepsItsNewestJarWhateverTheCaseOfTheirNames)
{
    const test::TempDir game;
    const FixContext context{.game_dir = game.path()};
    auto instance = new_instance("a", "A", "1.21.1");
    const auto jar = [&](const char* name, std::string_view metadata) {
        test::must(archive::write_zip(game / "mods" / name, {{"fabric.mod.json", std::string(metadata)}}));
    };
    jar("Sodium-0.5.JAR", R"({"id":"Sodium","version":"0.5.8"})");
    jar("sodium-0.6.jar", R"({"id":"sodium","version":"0.6.1"})");
    jar("sodium.jar.disabled", R"({"id":"sodium","version":"0.7.0"})");
    jar("unnamed.jar", R"({"version":"1"})");

    // The jar that is already off has the highest version, 0.7.0, but does not take part. Of the
    // two that are on, 0.6.1 stays and 0.5.8 goes, though its id and its suffix are written in
    // another case.
    const auto outcome = test::must(apply_fix(context, instance, with_fix("remove_duplicate", {{"mod", "sodium"}})));
    EXPECT_THAT(outcome.notes, testing::ElementsAre("disabled:mods/Sodium-0.5.JAR"));
    EXPECT_TRUE(os::is_file(game / "mods/sodium-0.6.jar"));
    // One jar with this id is left on, so a second run finds no duplicate.
    EXPECT_EQ(apply_fix(context, instance, with_fix("remove_duplicate", {{"mod", "sodium"}})).error().detail("reason"),
              "dupNotFound");

    // A version with a letter in its numbers reads as none at all, so any version that reads is newer.
    jar("lamp-a.jar", R"({"id":"lamp","version":"1.5a"})");
    // Read as numbers, 1.5 would beat 1.0.0. The build suffix after the plus sign does not stop
    // lamp-b.jar from reading.
    jar("lamp-b.jar", R"({"id":"lamp","version":"1.0.0+build.2"})");
    EXPECT_THAT(test::must(apply_fix(context, instance, with_fix("remove_duplicate", {{"mod", "lamp"}}))).notes,
                testing::ElementsAre("disabled:mods/lamp-a.jar"));
}

TEST(Fixes, AMissingModIsLookedForUnderTheSlugsItIsLikelyToHave)
{
    using Case = std::tuple<std::string_view, std::optional<std::string>, std::vector<std::string>>;
    // The order counts, as the lists are compared whole. The "fabric-" ids here that end in "-v",
    // with or without a number, lead to fabric-api, but fabric-renderer stays itself. In
    // cloth_config, which has no name, the underscore becomes a hyphen; my_mod and wicks keep
    // their id and add a slug of the name, so "Wax & Wicks" gives wax-wicks.
    for (const auto& [id, name, candidates] : std::vector<Case>{
             {"fabric-networking-api-v1", std::nullopt, {"fabric-api"}},
             {"fabric-api-base", "Fabric API", {"fabric-api"}},
             {"fabric-rendering-v", std::nullopt, {"fabric-api"}},
             {"fabric-renderer", std::nullopt, {"fabric-renderer"}},
             {"cloth_config", std::nullopt, {"cloth-config"}},
             {"my_mod", "My Mod!", {"my_mod", "my-mod"}},
             {"wicks", "Wax & Wicks", {"wicks", "wax-wicks"}},
         }) {
        EXPECT_EQ(dependency_candidates(id, name), candidates) << id;
    }
}

TEST(Fixes, ASearchHitIsTheMissingModWhateverItsSeparators)
{
    for (const auto& [slug, hit] : std::vector<std::pair<std::string_view, std::string_view>>{
             {"clothconfig", "cloth-config"},
             {"fabric_language_kotlin", "Fabric Language Kotlin"},
             {"Sodium-Extra", "sodiumextra"},
         }) {
        EXPECT_EQ(normalize_project_name(slug), normalize_project_name(hit)) << slug;
    }
    // A plus sign and an accented letter are kept, so they still make another name.
    EXPECT_NE(normalize_project_name("sodium-extra+"), normalize_project_name("sodium-extra"));
    EXPECT_NE(normalize_project_name("créate"), normalize_project_name("create"));
}

} // namespace
} // namespace q7::diag
