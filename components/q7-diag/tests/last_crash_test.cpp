#include "q7-base/units.hpp"
#include "q7-diag/crash_files.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gtest/gtest.h>

namespace q7::diag {
namespace {

/// Writes `name` in `game` as if at `time`.
fs::path written_at(const test::TempDir& game, const char* name, Timestamp time, const std::string& text = "text")
{
    test::must(os::set_modified(test::write(game / name, text), time));
    return game / name;
}

TEST(CrashFiles, OnlyTheNewestFilesOfThisRunCount)
{
    const test::TempDir game;
    const auto launched = now();
    const auto written = [&](const char* name, Duration after_launch, const std::string& text = "text") {
        return written_at(game, name, launched + after_launch, text);
    };
    written("crash-reports/old.txt", -3s);
    written("crash-reports/loud.TXT", 9s);
    written("crash-reports/hs_err_pid1.log", 9s);
    written("logs/latest.log", -3s);
    auto files = find_crash_files(game.path(), std::nullopt, launched);
    EXPECT_TRUE(files.sources.empty());
    EXPECT_FALSE(files.crashed(0));

    written("crash-reports/a.txt", -1s);
    const auto newest = written("crash-reports/b.txt", 1s, "bad \xff");
    written("crash-reports/c.txt", 1s);
    written("hs_err_pid7.log", -1s);
    written("logs/latest.log", 0s, std::string(5 * MiB, 'x') + "end");
    files = find_crash_files(game.path(), written("run.log", -1h), launched);
    EXPECT_TRUE(files.crashed(0));
    EXPECT_EQ(files.crash_report, newest);
    ASSERT_EQ(files.sources.size(), 4U);
    EXPECT_EQ(files.sources[0].text, "bad \uFFFD");
    EXPECT_EQ(files.sources[1].name, "hs_err");
    EXPECT_EQ(files.sources[2].text.size(), 4 * MiB);
    EXPECT_TRUE(files.sources[2].text.ends_with("end"));
    EXPECT_EQ(files.sources[3].name, "launcher-log");
}

TEST(CrashFiles, WhatAnEarlierCrashLeftIsNotThisRunsWhenTheGameIsStartedAgainAtOnce)
{
    const test::TempDir game;
    const auto launched = now();
    const auto recorded = launched - 500ms;
    written_at(game, "crash-reports/earlier.txt", recorded - 100ms);
    written_at(game, "logs/latest.log", recorded - 100ms);
    auto files = find_crash_files(game.path(), std::nullopt, launched, recorded);
    EXPECT_EQ(files.crash_report, std::nullopt);
    EXPECT_TRUE(files.sources.empty());

    // A record from before the files, or from after the launch (a clock put back), says nothing of them.
    EXPECT_TRUE(find_crash_files(game.path(), std::nullopt, launched, launched - 1h).crash_report);
    EXPECT_TRUE(find_crash_files(game.path(), std::nullopt, launched, launched + 1s).crash_report);

    const auto own = written_at(game, "crash-reports/own.txt", recorded + 1ms);
    written_at(game, "logs/latest.log", recorded + 1ms);
    files = find_crash_files(game.path(), std::nullopt, launched, recorded);
    EXPECT_EQ(files.crash_report, own);
    EXPECT_EQ(files.sources.size(), 2U);
}

TEST(LastCrash, KeepsItsFileFormat)
{
    const test::TempDir home;
    const DataPaths paths(home.path());
    test::write(last_crash_path(paths, "a"), R"({"at":"2025-03-01T18:04:05.25+01:00","later":[1]})");
    EXPECT_EQ(json::compact(load_last_crash(paths, "a")),
              R"({"at":"2025-03-01T17:04:05.250Z","exitCode":null,"diagnosis":null,"logFile":null,)"
              R"("crashReport":null,"hsErr":null,"fixed":null})");

    const auto at = load_last_crash(paths, "a")->at;
    ASSERT_OK(change_last_crash(paths, "a", at + 1s, [](LastCrash&) { FAIL() << "a newer crash"; }));
    ASSERT_OK(change_last_crash(paths, "a", at, [](LastCrash& crash) {
        crash.exit_code = -1;
        crash.known_issue = test::must(json::parse<KnownIssue>(R"({"fixed_in":"2"})", "issue"));
        crash.similar_checked = true;
    }));
    const auto changed = load_last_crash(paths, "a");
    EXPECT_EQ(exit_code_text(changed->exit_code), "Some(-1)");
    EXPECT_TRUE(json::compact(changed).ends_with(R"("fixedIn":"2","url":null},"similarChecked":true})"));
}

TEST(LastCrash, AnUnreadableRecordIsNoCrash)
{
    const test::TempDir home;
    const DataPaths paths(home.path());
    for (const char* text : {"", "null", R"({"at":"2025-03-01T17:04:05Z","similar":{"source":"hub"}})"}) {
        test::write(last_crash_path(paths, "a"), text);
        EXPECT_FALSE(load_last_crash(paths, "a")) << text;
    }
    remove_last_crash(paths, "a");
    ASSERT_OK(change_last_crash(paths, "a", now(), [](LastCrash&) { FAIL(); }));
    EXPECT_FALSE(os::path_exists(last_crash_path(paths, "a")));

    const LastCrash copy{.at = now()};
    ASSERT_OK(change_or_restore_last_crash(paths, "a", copy, [](LastCrash& crash) { crash.fixed = ""; }));
    EXPECT_EQ(load_last_crash(paths, "a")->fixed, "");
}

} // namespace
} // namespace q7::diag
