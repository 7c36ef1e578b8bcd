/*
 * Fills a folder with launch logs and checks which files survive pruning to two starts. Files that
 * share a timestamp belong to one start and stay or go together.
 */
#include "q7-launch/launch_logs.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace q7::launch {
namespace {

TEST(LaunchLogs, OnlyTheNewestStartsKeepTheirFiles)
{
    const test::TempDir dir;
    for (const auto* name : {"20250102-090000.log", "20250102-090000.skin.txt", "20241231-235959.log",
                             "20250101-120000.log", "20250101-120000.skin.txt", "notes.txt", "2025.log"}) {
        test::write(dir / name, "x");
    }

    // Of three starts, 20241231-235959 is the oldest and goes. "notes.txt" and "2025.log" lack the
    // full timestamp and stay.
    prune_launch_logs(dir.path(), 2);

    std::vector<std::string> left;
    for (const auto& entry : test::must(os::list_dir(dir.path()))) {
        left.push_back(entry.name);
    }
    EXPECT_THAT(left, testing::ElementsAre("2025.log", "20250101-120000.log", "20250101-120000.skin.txt",
                                           "20250102-090000.log", "20250102-090000.skin.txt", "notes.txt"));
    // A missing folder must be tolerated.
    prune_launch_logs(dir / "none", 2);
}

} // namespace
} // namespace q7::launch
