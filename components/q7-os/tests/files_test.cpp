/*
 * Exercises reading, atomic writing, copying, linking, locking and tree removal against a real
 * temporary folder. Each test gets its own root, fills it through `put`, and then looks at file
 * content or at the full list of names left behind. That list is how stray parts and scratch
 * folders show up: an exact match fails on anything extra.
 */
#include "q7-os/atomic_write.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/file_lock.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-os/tree.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace q7::os {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

class Files : public testing::Test {
protected:
    fs::path put(const std::string& name, std::string_view bytes) { return test::write(root / name, bytes); }

    // Lists everything below `dir` in the order of the walk, a folder before its content. Links
    // are listed but not entered.
    static std::vector<std::string> names_below(const fs::path& dir)
    {
        std::vector<std::string> names;
        EXPECT_OK(walk_tree(dir, [&](const TreeEntry& entry) {
            names.push_back(entry.relative);
            return Walk::onward;
        }));
        return names;
    }

    test::TempDir temp;
    // Initialized from `temp`, so it has to be declared after it.
    fs::path root = temp.path();
};

TEST_F(Files, ReadsWholeCappedHeadAndTail)
{
    const auto file = put("digits", "0123456789");
    EXPECT_EQ(read_file(file), "0123456789");
    EXPECT_EQ(read_file_head(file, 3), "012");
    EXPECT_EQ(read_file_tail(file, 3), "789");
    EXPECT_EQ(read_file_tail(file, 99), "0123456789");
    EXPECT_EQ(read_file_capped(file, 10), "0123456789");
    EXPECT_TRUE(failed_with(read_file_capped(file, 9), std::errc::file_too_large));
    // The device never ends and has no useful size, so the cap has to hold for the bytes really
    // read.
    EXPECT_TRUE(failed_with(read_file_capped("/dev/zero", 100'000), std::errc::file_too_large));
}

TEST_F(Files, TellsAMissingFileFromAnUnreadableOne)
{
    const auto missing = read_file(root / "none").error();
    EXPECT_EQ(missing.code, ErrorCode::not_found);
    EXPECT_EQ(missing.context.at("path"), root / "none");
    EXPECT_EQ(read_file_if_exists(root / "none").value(), std::nullopt);
    // The root is a folder: it exists but can't be read as a file, which has to be an error and
    // not an empty result.
    EXPECT_EQ(read_file_if_exists(root).error().code, ErrorCode::io);
}

TEST_F(Files, RacingWritersLeaveOneWholeContentAndNoPart)
{
    const auto target = root / "new" / "a.json";
    const std::string first(200'000, 'a');
    const std::string second(100'000, 'b');
    const auto keep_writing = [&](const std::string& bytes) {
        for (int round = 0; round < 20; ++round) {
            EXPECT_OK(write_file_atomic(target, bytes));
            // This thread has already finished a write, so the file must exist. The other writer
            // may have replaced it since, so either content is right, but never a mix or a shorter
            // piece.
            const auto seen = read_file(target).value();
            EXPECT_TRUE(seen == first || seen == second);
        }
    };
    {
        // Joined at the end of the block, so both writers are done before the names are listed.
        const std::jthread other(keep_writing, first);
        keep_writing(second);
    }
    EXPECT_THAT(names_below(root), ElementsAre("new", "new/a.json"));
}

TEST_F(Files, AFailedWriteKeepsTheOldContentAndLeavesNoPart)
{
    const auto file = put("dir/file", "old");
    // A file can't replace a folder. The error has to name the target the caller gave, not the
    // part beside it.
    EXPECT_EQ(write_file_atomic(root / "dir", "x").error().context.at("path"), root / "dir");
    // Fails after some bytes were already taken by the sink, so a part with content has to be
    // cleaned up.
    EXPECT_FALSE(write_stream_atomic(file, [](const ByteSink& sink) -> Result<void> {
        TRY(sink("half"));
        return system_failure(std::errc::no_space_on_device);
    }));
    EXPECT_EQ(read_file(file), "old");
    EXPECT_THAT(names_below(root), ElementsAre("dir", "dir/file"));
}

TEST_F(Files, PartsAreNamedAfterTheirTargetAndKeepSecretsPrivate)
{
    EXPECT_THAT(part_path_for("d/a.json").native(), MatchesRegex(R"(d/a\.json\.[0-9]+-[0-9]+\.part)"));
    // The name carries the id of this process, which still runs, so the part is not abandoned.
    EXPECT_FALSE(is_abandoned_part(part_path_for("a.json").filename().native()));
    // No process has the id 999999999.
    for (const auto* name : {"a.json.999999999-0.part", ".m.999999999-12.part"}) {
        EXPECT_TRUE(is_abandoned_part(name)) << name;
    }
    // Each name breaks one rule of the form "<target>.<process id>-<n>.part": the ending, the dot
    // before the id, plain digits on both sides of the dash, or a target that is not empty.
    for (const auto* name :
         {"a.json.999999999-0", "a-1.part", "a.x-1.part", "a.999999999-x.part", ".part", "999999999-1.part",
          "Parkour999999999-1.part", "a.json.+999999999-0.part", "content-999999999-12.part", ".999999999-0.part"}) {
        EXPECT_FALSE(is_abandoned_part(name)) << name;
    }
    EXPECT_TRUE(is_abandoned_part("a.json.999999999-0.part", "a.json"));
    // The given target has to match the whole name before the id, not just its end.
    EXPECT_FALSE(is_abandoned_part("a.json.999999999-0.part", "json"));
    EXPECT_TRUE(is_abandoned_scratch("content-999999999-12.part", "content-"));
    for (const auto* name : {"content-x999999999-12.part", "pack-999999999-12.part", "content-999999999-12"}) {
        EXPECT_FALSE(is_abandoned_scratch(name, "content-")) << name;
    }
    // 255 bytes is the usual limit for a name on Linux, so a part named by adding to the full
    // target would be too long. The write has to succeed all the same.
    EXPECT_OK(write_file_atomic(root / std::string(255, 'n'), "longest name"));
    const auto key = put("key", "old");
    // The file already exists with another mode; the requested one has to win.
    ASSERT_OK(write_file_atomic(key, "secret", mode_private));
    EXPECT_EQ(file_info(key)->mode, mode_private);
}

TEST_F(Files, ACopyKeepsModeAndTimeAndNeverWritesThroughALink)
{
    const auto source = put("source", "new");
    const auto object = put("object", "stored");
    const Timestamp time(1'000'000'000s + 5ms);
    ASSERT_OK(set_mode(source, 0750));
    ASSERT_OK(set_modified(source, time));
    // Both names now share one inode. Writing into "placed" would change "object" too, so the copy
    // has to put a new file under the name.
    ASSERT_OK(os::create_hard_link(object, root / "placed"));
    ASSERT_TRUE(same_file(object, root / "placed"));

    EXPECT_EQ(copy_regular_file(source, root / "placed"), 3U);
    EXPECT_EQ(read_file(root / "placed"), "new");
    EXPECT_EQ(read_file(object), "stored");
    EXPECT_EQ(file_info(root / "placed")->mode, 0750U);
    EXPECT_EQ(file_info(root / "placed")->modified, time);
}

TEST_F(Files, ExclusiveOperationsRefuseATakenName)
{
    // Both files are made while the arguments are evaluated, so the target is taken before the
    // rename starts.
    EXPECT_TRUE(failed_with(rename_no_replace(put("a", "a"), put("b", "b")), std::errc::file_exists));
    EXPECT_EQ(read_file(root / "b"), "b");
    EXPECT_EQ(create_new_dir(root / "dir"), true);
    EXPECT_EQ(create_new_dir(root / "dir"), false);
}

TEST_F(Files, TreesAreCopiedAndRemovedWithoutFollowingLinks)
{
    put("common/shot.png", "shared");
    put("game/b/z", "12");
    put("game/B", "345");
    put("game/logs/old", "skipped");
    ASSERT_OK(create_relative_symlink(root / "common", root / "game/shots"));
    EXPECT_EQ(read_link(root / "game/shots"), "../common");

    // Matches only the folder itself; "logs/old" is left out because a skipped folder is not
    // entered.
    const auto without_logs = [](const TreeEntry& entry) { return entry.relative != "logs"; };
    const auto totals = copy_tree(root / "game", root / "copy", {.include = without_logs, .keep_links = true}).value();
    // Counts "B" with 3 bytes and "b/z" with 2. The link and the folders add nothing.
    EXPECT_EQ(totals.files, 2U);
    EXPECT_EQ(totals.bytes, 5U);
    // Names sort by byte, so "B" comes before "b". Nothing is listed below "shots", as it is a
    // link.
    EXPECT_THAT(names_below(root / "copy"), ElementsAre("B", "b", "b/z", "shots"));
    EXPECT_FALSE(copy_tree(root / "game", root / "game/b/inner"));

    // The closing slash must not lead through the link: "common/shot.png" has to be there at the
    // end.
    EXPECT_OK(remove_tree(root / "copy/shots/"));
    EXPECT_OK(remove_tree(root / "copy"));
    EXPECT_OK(remove_tree(root / "game"));
    // The second removal finds nothing and still succeeds.
    EXPECT_OK(remove_tree(root / "game"));
    EXPECT_THAT(names_below(root), ElementsAre("common", "common/shot.png"));
}

TEST_F(Files, ARelativeLinkWorksFromInsideALinkedFolder)
{
    put("common/file", "found");
    ASSERT_OK(create_dirs(root / "far/away/game"));
    ASSERT_OK(os::create_symlink("far/away/game", root / "game"));
    // The link really lands in "far/away/game", three levels down. Text worked out from
    // "root/game" would climb one level only and miss "common".
    ASSERT_OK(create_relative_symlink(root / "common", root / "game/link"));
    EXPECT_EQ(read_file(root / "game/link/file"), "found");
}

TEST_F(Files, AScratchFolderGoesUnlessMovedIntoPlace)
{
    // The order matters: the first round puts "World" in place, so the second is refused by the
    // taken name, and its scratch folder has to vanish when it goes out of scope.
    for (const bool moved : {true, false}) {
        auto scratch = ScratchDir::create(root, ".restore-").value();
        ASSERT_OK(write_file_atomic(scratch.path() / "level.dat", ""));
        EXPECT_EQ(scratch.move_to(root / "World").has_value(), moved);
    }
    EXPECT_THAT(names_below(root), ElementsAre("World", "World/level.dat"));
}

TEST_F(Files, ALockHasOneHolderAtATime)
{
    const auto path = root / "locks" / "accounts.lock";
    auto held = FileLock::try_acquire(path).value();
    ASSERT_TRUE(held);
    // Running out of time gives an empty value, not an error, and the lock holds even against the
    // same process.
    EXPECT_FALSE(FileLock::acquire(path, Wait::at_most(20ms)).value());
    // Lets go while the call below may already be waiting without a limit. The thread is joined
    // before `held` is destroyed.
    const std::jthread releaser([&] { held.reset(); });
    EXPECT_TRUE(FileLock::acquire(path, {}).value());
}

} // namespace
} // namespace q7::os
