/*
 * Checks the search for the mods that crash a game, from its stored records to its time estimate.
 * The search tests run on graphs made in memory: a predicate over the enabled file names plays the
 * game, and the report and the phases seen are compared. The file tests use a mods folder in a
 * temporary directory, where a snapshot is written first, then mods are switched, then the
 * snapshot restores them. The rest check what mod jars declare, which log lines count as a crash,
 * and how long a start-up took.
 */
#include "q7-archive/zip_writer.hpp"
#include "q7-base/json.hpp"
#include "q7-base/units.hpp"
#include "q7-diag/bisect.hpp"
#include "q7-diag/bisect_estimate.hpp"
#include "q7-diag/bisect_search.hpp"
#include "q7-diag/mod_graph.hpp"
#include "q7-diag/mod_node.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

namespace q7::diag {
namespace {

using ::testing::ElementsAre;
using namespace std::string_literals;

TEST(BisectRecords, AnOutcomeReadsByItsExactNameOrAsAnObjectOfIt)
{
    const auto report = [](std::string_view outcome) {
        // The doubled braces are fmt's way to write single ones. The outcome goes in as raw JSON,
        // so a caller brings its own quotes or object.
        return json::parse<BisectReport>(fmt::format(R"({{"outcome": {}, "culprits": [], "withDeps": [], "totalMods": 3,
            "rounds": 2, "secs": 12, "log": [], "at": "2024-05-01T10:00:00+07:00"}})",
                                                     outcome),
                                         "bisect-result.json");
    };
    EXPECT_EQ(test::must(report(R"("notModRelated")")).outcome, BisectOutcome::not_mod_related);
    EXPECT_EQ(test::must(report(R"({"found": null})")).outcome, BisectOutcome::found);
    EXPECT_EQ(test::must(report(R"("cancelled")")).restored_identical, std::nullopt);
    for (const auto* wrong : {R"("Found")", R"({"found": 1})", R"({"found": null, "noMods": null})", "{}"}) {
        EXPECT_FAILS(report(wrong), ErrorCode::parse) << wrong;
    }

    const auto snapshot = [](std::string_view text) { return json::parse<BisectSnapshot>(text, "bisect-state.json"); };
    // The record is read by position: the time, the names in the folder, then the enabled files.
    // With the third missing the read fails instead of taking an empty list.
    EXPECT_EQ(test::must(snapshot(R"(["2024-05-01T03:00:00Z", ["a.jar"], []])")).names,
              std::vector<std::string>{"a.jar"});
    EXPECT_FAILS(snapshot(R"(["2024-05-01T03:00:00Z", ["a.jar"]])"), ErrorCode::parse, "invalid length 2");
}

// Nodes keep the order given, so tests can name them by index: the first pair is node 0. Each gets
// one id, and its file is that id with ".jar" added.
ModGraph graph_of(std::vector<std::pair<std::string, std::vector<std::string>>> mods)
{
    std::vector<ModNode> nodes;
    nodes.reserve(mods.size());
    for (auto& [id, deps] : mods) {
        nodes.push_back({.file = id + ".jar", .ids = {id}, .deps = std::move(deps), .name = std::nullopt});
    }
    return build_mod_graph(std::move(nodes));
}

struct Searched {
    BisectReport report;
    std::vector<std::string> phases;
};

/// A bisect over `graph` whose game crashes when `crashes` says so of the files that are on.
Searched bisect(ModGraph graph, const std::function<bool(const std::set<std::string>&)>& crashes,
                std::optional<std::uint32_t> cancel_in_round = std::nullopt)
{
    std::atomic<bool> cancel = false;
    Searched searched;
    // Copied before the graph is moved into the search, because the round callback still has to
    // turn node numbers into file names.
    const auto files = graph.nodes;
    BisectSearch search(
        std::move(graph),
        [&](const NodeSet& on, const RoundInfo& info) -> Result<RoundResult> {
            // An empty optional equals no number, so without a chosen round the flag stays false.
            // Otherwise it is raised while that round is running, before its result is returned.
            if (info.round == cancel_in_round) {
                cancel = true;
            }
            std::set<std::string> names;
            for (const auto node : on) {
                names.insert(files[node].file);
            }
            return crashes(names) ? RoundResult{true, "exit"} : RoundResult{};
        },
        [&](const RoundInfo& info) {
            searched.phases.push_back(info.phase);
            EXPECT_GE(info.estimate, info.round);
        },
        cancel);
    searched.report = test::must(search.run());
    return searched;
}

std::vector<std::string> culprit_files(const BisectReport& report)
{
    std::vector<std::string> files;
    files.reserve(report.culprits.size());
    for (const auto& culprit : report.culprits) {
        files.push_back(culprit.file);
    }
    return files;
}

ModGraph sixteen()
{
    std::vector<std::pair<std::string, std::vector<std::string>>> mods;
    for (char c = 'a'; c < 'a' + 16; ++c) {
        mods.push_back({std::string(1, c), {}});
    }
    return graph_of(std::move(mods));
}

TEST(BisectSearch, FindsTheGuiltyModOrPair)
{
    const auto one = bisect(sixteen(), [](const auto& on) { return on.contains("k.jar"); });
    EXPECT_EQ(one.report.outcome, BisectOutcome::found);
    EXPECT_THAT(culprit_files(one.report), ElementsAre("k.jar"));
    // Verify, baseline and four halvings: the last half that crashed needs no check of its own.
    EXPECT_EQ(one.report.rounds, 6U);
    EXPECT_EQ(one.report.log.size(), 6U);

    // Neither file crashes the game alone, and they lie in different halves of the list, c among a
    // to h and n among i to p, so a search that only followed a crashing half would lose the pair.
    const auto pair = bisect(sixteen(), [](const auto& on) { return on.contains("c.jar") && on.contains("n.jar"); });
    EXPECT_THAT(culprit_files(pair.report), ElementsAre("c.jar", "n.jar"));

    const auto two = bisect(graph_of({{"x", {}}, {"y", {}}}),
                            [](const auto& on) { return on.contains("x.jar") && on.contains("y.jar"); });
    EXPECT_THAT(culprit_files(two.report), ElementsAre("x.jar", "y.jar"));
    EXPECT_EQ(two.report.rounds, 4U);
}

TEST(BisectSearch, EndsEarlyWhenTheCrashIsNotTheMods)
{
    const auto never = bisect(sixteen(), [](const auto&) { return false; });
    EXPECT_EQ(never.report.outcome, BisectOutcome::not_reproduced);
    EXPECT_EQ(never.report.rounds, 1U);

    const auto always = bisect(sixteen(), [](const auto&) { return true; });
    EXPECT_EQ(always.report.outcome, BisectOutcome::not_mod_related);
    EXPECT_THAT(always.phases, ElementsAre("verify", "baseline"));

    const auto cancelled = bisect(sixteen(), [](const auto& on) { return on.contains("k.jar"); }, 3);
    EXPECT_EQ(cancelled.report.outcome, BisectOutcome::cancelled);
    EXPECT_TRUE(cancelled.report.culprits.empty());
    // The flag was raised during round 3, and that round is not logged: only the two finished
    // before it are.
    EXPECT_EQ(cancelled.report.log.size(), 2U);
}

TEST(BisectSearch, LibrariesComeWithTheModsThatNeedThem)
{
    const auto graph = [] { return graph_of({{"app", {"lib"}}, {"lib", {}}, {"other", {}}}); };
    const auto innocent = bisect(graph(), [](const auto& on) { return on.contains("app.jar"); });
    EXPECT_THAT(culprit_files(innocent.report), ElementsAre("app.jar"));
    EXPECT_THAT(innocent.report.with_deps, ElementsAre("lib.jar"));
    for (const auto& round : innocent.report.log) {
        const auto on = [&](const std::string& file) { return std::ranges::find(round.on, file) != round.on.end(); };
        EXPECT_TRUE(!on("app.jar") || on("lib.jar"));
    }

    // The game crashes whenever app.jar is on, because it brings lib.jar along. The last phase,
    // "library", is what tells the two apart.
    const auto guilty = bisect(graph(), [](const auto& on) { return on.contains("lib.jar"); });
    EXPECT_THAT(culprit_files(guilty.report), ElementsAre("lib.jar"));
    EXPECT_EQ(guilty.phases.back(), "library");
}

TEST(BisectGraph, ModsInACycleAreCandidates)
{
    // b and c need each other; no top mod brings them in, so they are searched as well.
    const auto graph = graph_of({{"a", {}}, {"b", {"c"}}, {"c", {"b"}}, {"d", {"a"}}});
    // The numbers are b, c and d. Node 0 is missing because d needs a, which comes on with it.
    EXPECT_THAT(bisect_candidates(graph), ElementsAre(1, 2, 3));
    const auto found = bisect(graph, [](const auto& on) { return on.contains("c.jar"); });
    EXPECT_THAT(culprit_files(found.report), ElementsAre("c.jar"));
    EXPECT_THAT(found.report.with_deps, ElementsAre("b.jar"));

    // The later of two files with the same id is the one that is needed.
    auto twice = build_mod_graph({{.file = "a.jar", .ids = {"x"}},
                                  {.file = "b.jar", .ids = {"x"}},
                                  {.file = "c.jar", .ids = {"c"}, .deps = {"c", "x", "minecraft"}}});
    // Of the three needs only "x" leaves an edge: "c" is the file's own id, and no file here
    // provides "minecraft".
    EXPECT_THAT(twice.deps[2], ElementsAre(1));
}

class BisectFiles : public ::testing::Test {
protected:
    // Members are built in the order written, and paths and mods each take the one before, so they
    // must not be reordered.
    test::TempDir data;
    DataPaths paths{data.path()};
    fs::path mods = instance_mods_dir(paths, "pack");

    void SetUp() override { test::must(os::create_dirs(mods)); }
    void put(std::string_view name) { test::write(mods / name, "jar"); }
};

TEST_F(BisectFiles, RestoreSwitchesTheModsBackAndForgetsTheSnapshot)
{
    put("a.jar");
    put("B.JAR");
    put("c.jar.disabled");
    test::must(os::create_dirs(mods / "config"));
    const auto snapshot = test::must(write_bisect_snapshot(paths, "pack"));
    // The names sort by byte, so capitals come first. The folder is listed by name but not among
    // the enabled files, and ".JAR" counts as a jar.
    EXPECT_THAT(snapshot.names, ElementsAre("B.JAR", "a.jar", "c.jar.disabled", "config"));
    EXPECT_THAT(snapshot.enabled, ElementsAre("B.JAR", "a.jar"));

    const auto graph = build_mod_graph(list_mod_nodes(mods));
    test::must(apply_enabled_set(mods, graph, {1}));
    EXPECT_THAT(list_dir_names(mods), ElementsAre("B.JAR.disabled", "a.jar", "c.jar.disabled", "config"));
    put("new.jar");

    const auto restore = test::must(restore_bisect_snapshot(paths, "pack"));
    // Only B.JAR needs renaming back. The file that came after the snapshot is reported but left
    // where it is, which is enough to make the result not identical.
    EXPECT_EQ(restore.renamed, 1U);
    EXPECT_THAT(restore.mismatched, ElementsAre("new.jar"));
    EXPECT_FALSE(restore.identical);
    // Once the mods are back, a state file that stayed would switch them on again at every start.
    EXPECT_FALSE(has_bisect_state(paths, "pack"));
    EXPECT_THAT(list_dir_names(mods), ElementsAre("B.JAR", "a.jar", "c.jar.disabled", "config", "new.jar"));
}

TEST_F(BisectFiles, NoRenameTakesANameThatExists)
{
    put("a.jar");
    put("a.jar.disabled");
    put("b.jar");
    test::must(write_bisect_snapshot(paths, "pack"));
    // Nothing is to stay on, but a.jar cannot take the name a.jar.disabled while that file exists.
    // It is left on, and the call still succeeds and switches b.jar off.
    test::must(apply_enabled_set(mods, build_mod_graph(list_mod_nodes(mods)), {}));
    EXPECT_THAT(list_dir_names(mods), ElementsAre("a.jar", "a.jar.disabled", "b.jar.disabled"));
    EXPECT_FALSE(set_mod_file_enabled(mods, "a.jar", false));
    EXPECT_TRUE(os::is_file(mods / "a.jar"));

    // A damaged snapshot stays, and says where it is.
    test::write(bisect_state_path(paths, "pack"), "{");
    const auto damaged = restore_bisect_snapshot(paths, "pack");
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().code, ErrorCode::parse);
    EXPECT_TRUE(has_bisect_state(paths, "pack"));
}

TEST_F(BisectFiles, ReadsWhatEachLoaderSaysAModProvidesAndNeeds)
{
    const auto jar = [&](std::string name, std::vector<archive::ZipItem> items) {
        test::must(archive::write_zip(mods / name, items));
        return read_mod_node(mods / name);
    };
    // Lists "in.jar" even when it holds none, so one helper makes each level. The need for
    // "hidden" must not show up in the outer mod's needs.
    const auto nested = [](std::string name, std::string id, std::vector<archive::ZipItem> more = {}) {
        const test::TempDir dir;
        more.push_back(
            {"fabric.mod.json", R"({"id":")" + id + R"(","depends":{"hidden":"*"},"jars":[{"file":"in.jar"}]})"});
        test::must(archive::write_zip(dir / name, more));
        return archive::ZipItem{name, test::must(os::read_file(dir / name))};
    };
    // Built from the inside out, as each jar has to hold the finished bytes of the next. Three
    // levels inside the mod are read, so "four" must be absent from the ids.
    const auto level4 = nested("in.jar", "four");
    const auto level3 = nested("in.jar", "three", {level4});
    const auto level2 = nested("in.jar", "two", {level3});
    const auto level1 = nested("lib.jar", "one", {level2});
    const auto fabric = jar("f.jar.disabled", {{"fabric.mod.json", R"({"id":"f","name":"F","provides":"alias",
        "depends":{"minecraft":"*","fabricloader":"*","fabric-api":"*"},"jars":[{"file":"lib.jar"}]})"s},
                                               level1,
                                               {"mcmod.info", R"([{"modid":"legacy"}])"s}});
    EXPECT_EQ(fabric.file, "f.jar");
    // The ids come sorted, with those of the nested jars among them. The mcmod.info is passed over
    // because fabric.mod.json is there, so "legacy" is absent.
    EXPECT_THAT(fabric.ids, ElementsAre("alias", "f", "one", "three", "two"));
    EXPECT_THAT(fabric.deps, ElementsAre("fabric-api", "fabricloader", "minecraft"));
    EXPECT_EQ(fabric.name, "F");

    const auto quilt = jar("q.jar", {{"quilt.mod.json", R"({"quilt_loader":{"id":"q","metadata":{"name":"Q"},
        "depends":[{"id":"a","optional":true},"b",{"id":"c"}]}})"s}});
    EXPECT_THAT(quilt.deps, ElementsAre("b", "c"));
    EXPECT_EQ(quilt.name, "Q");

    const auto forge = jar("n.jar", {{"META-INF/neoforge.mods.toml", R"([[mods]]
modId="n"
displayName="N"
[[dependencies.n]]
modId="req"
type="REQUIRED"
side="BOTH"
[[dependencies.n]]
modId="server"
mandatory=true
side="SERVER"
)"s},
                                     {"META-INF/mods.toml", "[[mods]]\nmodId=\"old\"\n"s}});
    // The neoforge.mods.toml wins over the mods.toml beside it, so "old" is not read. The need
    // marked for the server side is left out, and "REQUIRED" counts in capitals.
    EXPECT_THAT(forge.ids, ElementsAre("n"));
    EXPECT_THAT(forge.deps, ElementsAre("req"));

    // The j delimiter is needed: the text itself holds a closing parenthesis followed by a quote,
    // which would end a plain raw string. A need is cut at its "@", so "Forge@[10,)" gives "Forge"
    // and "@x" gives nothing.
    const auto legacy = jar("l.jar", {{"mcmod.info", R"j({"modList":[{"modid":"l","name":"L",
        "requiredMods":["Forge@[10,)","@x"],"dependencies":"base"}]})j"s}});
    EXPECT_THAT(legacy.deps, ElementsAre("Forge", "base"));

    test::write(mods / "text.jar", "not a zip");
    const auto broken = read_mod_node(mods / "text.jar");
    EXPECT_TRUE(broken.ids.empty() && !broken.name);
}

TEST_F(BisectFiles, NestedJarsAreReadOnceEachWithinATotal)
{
    const test::TempDir dir;
    test::must(archive::write_zip(dir / "lib.jar", {{"fabric.mod.json", R"({"id":"lib"})"s}}));
    const archive::ZipItem lib{"lib.jar", test::must(os::read_file(dir / "lib.jar"))};
    const std::string filler(max_nested_jar_bytes, '\0');
    // Each filler is as large as one nested jar may be, so dividing the total by that size tells
    // how many of them use it up.
    const auto fillers = max_nested_total_bytes / max_nested_jar_bytes;
    const auto ids_of_mod = [&](std::vector<archive::ZipItem> items, const std::vector<std::string>& listed) {
        const auto jars =
            listed | std::views::transform([](const auto& jar) { return fmt::format(R"({{"file":"{}"}})", jar); });
        // The library goes last in the list as well, after the jars under test, so it is read only
        // if they left room in the total.
        items.push_back(lib);
        items.push_back(
            {"fabric.mod.json", fmt::format(R"({{"id":"m","jars":[{},{{"file":"lib.jar"}}]}})", fmt::join(jars, ","))});
        test::must(archive::write_zip(mods / "m.jar", items));
        return read_mod_node(mods / "m.jar").ids;
    };

    // Nested jars that unpack to all that a mod may make us read leave nothing for the library after them.
    std::vector<archive::ZipItem> items;
    std::vector<std::string> names;
    for (std::uint64_t n = 0; n < fillers; ++n) {
        names.push_back(fmt::format("filler-{}.jar", n));
        items.push_back({names.back(), filler});
    }
    EXPECT_THAT(ids_of_mod(std::move(items), names), ElementsAre("m"));

    // A jar listed again and again is read once, so it takes no more than that.
    EXPECT_THAT(ids_of_mod({{"filler.jar", filler}}, std::vector<std::string>(fillers + 1, "filler.jar")),
                ElementsAre("lib", "m"));
}

TEST(BisectRounds, TheFirstMarkerLineInTheTextWins)
{
    EXPECT_EQ(find_crash_marker("fine\n  Error loading mods: x  \n---- Minecraft Crash Report ----\n"),
              "Error loading mods: x");
    EXPECT_EQ(find_crash_marker("ModLoadingException " + std::string(300, 'y'))->size(), 200U);
    EXPECT_FALSE(find_crash_marker("Sound engine started\n"));
}

TEST(BisectRounds, ALogFromBeforeTheRoundIsNotRead)
{
    const test::TempDir logs;
    const auto latest = test::write(logs / "latest.log", "old\n---- Minecraft Crash Report ----\n");
    const auto round_start = now();
    test::must(os::set_modified(latest, round_start - 1s));
    EXPECT_EQ(read_tail_written_since(latest, 1024, round_start), "");
    test::must(os::set_modified(latest, round_start + 1s));
    // The last 16 bytes, the line feed included, so the tail may begin inside a word.
    EXPECT_EQ(read_tail_written_since(latest, 16, round_start), "ash Report ----\n");
}

TEST(BisectEstimate, FromTheCandidatesAndTheLastStartUp)
{
    // These values fit three rounds plus the halvings that bring the candidates down to one: none
    // for 1, one for 2, and four for 9, rounded up.
    EXPECT_EQ(initial_bisect_estimate(1), 3U);
    EXPECT_EQ(initial_bisect_estimate(2), 4U);
    EXPECT_EQ(initial_bisect_estimate(9), 7U);

    const test::TempDir logs;
    test::write(logs / "20260101-235950.log", "[00:00:12] [Sound] Sound engine started\n");
    EXPECT_EQ(newest_startup_secs(logs.path()), 22.0);
    // Newer logs whose time cannot count are passed over.
    test::write(logs / "20260102-100000.log", "[10:00:00] Sound engine started\n");
    test::write(logs / "20260102-110000.log", "no title screen\n");
    // The first of them would give a start-up of zero seconds, and the second has no line to
    // measure by.
    EXPECT_EQ(newest_startup_secs(logs.path()), 22.0);
    // Only the start of a log is read, where the start-up is written: never a long game's whole log.
    test::write(logs / "20260102-120000.log", std::string(9 * MiB, 'x') + "\n[12:00:30] Sound engine started\n");
    // Read in full, the newest log would have given 30 seconds.
    EXPECT_EQ(newest_startup_secs(logs.path()), 22.0);
}

} // namespace
} // namespace q7::diag
