/*
 * Exercises moving a data folder at two levels: directly through check_data_dir_target and
 * move_data_folder, and through the commands and tasks that the window uses. The direct tests
 * build a small data folder, move it by rename or by copy, and read it back at the end where it
 * should now be whole. The command tests pick a folder, start the move as a task and look at the
 * pointer, the restart and the refusals around it. Several of them hold a task open on an atomic
 * flag, so that the state under test lasts until the test lets go.
 */
#include "app/datamove/cmd_datamove.hpp"
#include "app/datamove/move.hpp"
#include "app/play/running_games.hpp"
#include "app/startup/data_dir.hpp"
#include "app/startup/startup.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/json.hpp"
#include "q7-base/threads.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/hash.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-os/process.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <gmock/gmock.h>
#include <sys/mount.h>

namespace q7::app {
namespace {

using testing::ElementsAre;

// The length matters as well as the text: the hand-replaced mod is filled with as many bytes, 28,
// so that size alone cannot tell it from the stored object.
constexpr std::string_view mod_bytes = "the mod as it was downloaded";

/// A data folder as the launcher leaves it: an instance whose mods are links into the store, one switched off and
/// one that the player has replaced by hand, a shared folder, and files with their own modes and times.
struct DataFixture {
    explicit DataFixture(fs::path home_) : home(std::move(home_))
    {
        // The object's path is derived from its own content: the first two hex digits name the
        // folder and the full digest names the file inside it. A mod can thus be traced to its
        // object from the hash in instance.json.
        const auto sha1 = net::sha1_hex(mod_bytes);
        object = test::write(home / "store/objects" / sha1.substr(0, 2) / sha1, mod_bytes);
        const auto game = home / "instances/vanilla/minecraft";
        test::must(os::create_dirs(game / "mods"));
        // Hard links make the mods and the object one file on disk. A rename keeps that by itself,
        // while a copy has to make the links anew, and this is what `relinked` counts.
        test::must(os::create_hard_link(object, game / "mods/on.jar"));
        test::must(os::create_hard_link(object, game / "mods/off.jar.disabled"));
        // Same size, other bytes: it must not turn back into the store's copy.
        test::write(game / "mods/replaced.jar", std::string(mod_bytes.size(), 'x'));
        test::write(home / "common/resourcepacks/pack.zip", "pack");
        // The link's text is relative: from instances/vanilla/minecraft three steps up lead to the
        // data folder, giving ../../../common/resourcepacks. It therefore still resolves once both
        // ends have moved together.
        test::must(os::create_relative_symlink(home / "common/resourcepacks", game / "resourcepacks"));

        Instance instance{.id = "vanilla", .name = "Vanilla", .mc = "1.21"};
        // All three mods record the same hash, also the replaced one, whose bytes no longer have
        // it. A copy that trusted this record without comparing the content would link
        // replaced.jar to the object and lose the player's file.
        for (const auto* file : {"mods/on.jar", "mods/off.jar", "mods/replaced.jar"}) {
            instance.content.push_back({.file = test::must(normalize_rel_path(file)), .sha1 = sha1});
        }
        // The entry keeps the name mods/off.jar while the file on disk is mods/off.jar.disabled. A
        // copy has to allow for the suffix to find the hash that belongs to the file.
        instance.content[1].enabled = false;
        test::write(home / "instances/vanilla/instance.json", json::compact(instance));

        script = test::write(home / "java/bin/java", "#!/bin/sh\n");
        // Differs from the 0644 or 0755 that a new file usually gets under the common umask 022,
        // so a copy that forgets the mode shows up.
        test::must(os::set_mode(script, 0750));
        test::must(os::set_modified(script, old_time));
        // Set after pack.zip and its folder exist, because adding an entry to a folder renews that
        // folder's modification time.
        test::must(os::set_modified(home / "common", old_time));
        test::write(home / "settings.json", "{}");
    }

    /// What moved must be whole at `at`.
    static void expect_whole(const fs::path& at)
    {
        const auto game = at / "instances/vanilla/minecraft";
        EXPECT_EQ(test::read(game / "mods/on.jar"), mod_bytes);
        EXPECT_EQ(test::read(game / "mods/off.jar.disabled"), mod_bytes);
        EXPECT_EQ(test::read(game / "mods/replaced.jar"), std::string(mod_bytes.size(), 'x'));
        // Compares the text of the link, not where it leads: an absolute link into the old folder
        // would read the same until that folder is gone.
        EXPECT_EQ(test::must(os::read_link(game / "resourcepacks")), "../../../common/resourcepacks");
        EXPECT_EQ(test::read(game / "resourcepacks/pack.zip"), "pack");
        const auto script = test::must(os::file_info(at / "java/bin/java"));
        EXPECT_EQ(script.mode & 0777, 0750);
        EXPECT_EQ(script.modified, old_time);
        // A copy can keep this time by setting it after the folder's contents are written, since
        // each file created inside would renew it.
        EXPECT_EQ(test::must(os::file_info(at / "common")).modified, old_time);
    }

    // Static, as the static expect_whole compares against it, and far enough in the past that the
    // time of the test run cannot match it by chance.
    static inline const Timestamp old_time = Timestamp(std::chrono::sys_days(std::chrono::year(2020) / 1 / 2));

    fs::path home;
    // This path and the next point into the folder where the fixture was built. After a move the
    // tests rebase them with fs::relative against that folder before joining them to the new one.
    fs::path object;
    fs::path script;
};

class DataMove : public testing::Test {
protected:
    // Runs the move with an arrival step that succeeds at once, for tests in which the pointer
    // plays no part. Tests of a failing step call move_data_folder themselves.
    Result<MoveReport> move(const fs::path& from, const fs::path& to, std::vector<std::string> left_out = {})
    {
        return move_data_folder(from, to, left_out, default_home, [] { return Result<void>(); });
    }

    test::TempDir root;
    fs::path default_home = root / "KVNLauncher";
    fs::path current = root / "data";
};

TEST_F(DataMove, RefusesTargetsThatCannotHoldTheData)
{
    test::write(current / "settings.json", "{}");
    test::write(root / "hidden/.file", "");
    test::must(os::create_dirs(root / "empty"));
    // Differs from the real pointer only in letter case. On a case-sensitive file system both
    // exist side by side, and this one counts as content, which is why the default folder is
    // refused until it is removed.
    test::write(default_home / "DATA-LOCATION.TXT", "");
    test::write(default_home / data_pointer_file, current.native());

    // Each target is paired with the expected reason, an empty one meaning accepted. "datax"
    // begins with the same letters as "data" but is a sibling, so nesting has to be judged by path
    // components and not by string prefix. The doubled slash after the current folder must still
    // be seen as the same folder.
    const std::pair<fs::path, std::string_view> cases[] = {
        {current, "sameDataDir"},
        {current.native() + "//", "sameDataDir"},
        {current / "inner", "nestedDataDir"},
        {fs::path(root.path()), "nestedDataDir"},
        {"/", "nestedDataDir"},
        {root / "hidden", "dataDirNotEmpty"},
        {current / "settings.json" / "x", "nestedDataDir"},
        {root / "a:b", "colonDataDir"},
        {default_home, "dataDirNotEmpty"},
        {root / "datax", ""},
        {root / "not/yet/made", ""},
        {root / "empty", ""},
    };
    for (const auto& [target, reason] : cases) {
        const auto checked = check_data_dir_target(current, target, default_home);
        EXPECT_EQ(checked ? "" : checked.error().reason(), reason) << target;
    }

    // The pointer file alone does not keep the data from moving back, nor what a move that was killed left of its
    // next text.
    test::must(os::remove_file(default_home / "DATA-LOCATION.TXT"));
    test::write(default_home / "data-location.txt.999999999-0.part", "elsewhere");
    EXPECT_OK(check_data_dir_target(current, default_home, default_home));
}

TEST_F(DataMove, RenamesWithinOneFileSystemAndLeavesThePointerBehind)
{
    const DataFixture data(default_home);
    // Spelled with capitals to show that `left_out` is compared in any letter case: the name
    // passed to the move is the lower-case one, and this file still stays behind.
    test::write(default_home / "Data-Location.txt", "elsewhere");

    const auto report = test::must(move(default_home, current, {std::string(data_pointer_file)}));
    EXPECT_EQ(report.method, MoveMethod::rename);
    // The five entries are store, instances, common, java and settings.json. The eight files are
    // the object, three mods, instance.json, pack.zip, the script and settings.json; the
    // resourcepacks link is not counted, and neither is the pointer left behind.
    EXPECT_EQ(report.entries, 5);
    EXPECT_EQ(report.files, 8);
    DataFixture::expect_whole(current);
    // Renaming a top-level folder leaves the inodes below it alone, so the mod and its object are
    // still one file although they lie under two different entries.
    EXPECT_TRUE(os::same_file(current / "instances/vanilla/minecraft/mods/on.jar",
                              current / fs::relative(data.object, default_home)));
    EXPECT_THAT(test::files_below(default_home), ElementsAre("Data-Location.txt"));

    // And back again, into the folder that holds the pointer.
    test::must(os::remove_file(default_home / "Data-Location.txt"));
    // Only the exact spelling is overlooked as content in the default folder, so the capitalised
    // file has to go before the data can move back.
    test::write(default_home / data_pointer_file, current.native());
    EXPECT_EQ(test::must(move(current, default_home)).method, MoveMethod::rename);
    DataFixture::expect_whole(default_home);
}

TEST_F(DataMove, CopiesAcrossFileSystemsLinkingOnlyWhatMatchesTheStore)
{
    const DataFixture data(current);
    // Forces the copy although both folders lie in one temporary directory, so this path is
    // covered on machines where nothing can be mounted.
    const test::ScopedEnv cross("Q7_TEST_CROSS_DEVICE", "1");
    const auto target = root / "other";

    const auto report = test::must(move(current, target));
    EXPECT_EQ(report.method, MoveMethod::copy);
    EXPECT_EQ(report.files, 8);
    // on.jar and off.jar.disabled are linked to the copied object; replaced.jar is copied as it
    // is. All three still count among the eight files.
    EXPECT_EQ(report.relinked, 2);
    // The byte count is taken from the report itself because it includes the serialised
    // instance.json, whose size the test does not fix.
    EXPECT_EQ(debug_text(report), R"(MoveReport { method: "copy", entries: 5, files: 8, bytes: )" +
                                      std::to_string(report.bytes) + ", relinked: 2 }");
    DataFixture::expect_whole(target);
    const auto object = target / fs::relative(data.object, current);
    EXPECT_TRUE(os::same_file(target / "instances/vanilla/minecraft/mods/on.jar", object));
    EXPECT_TRUE(os::same_file(target / "instances/vanilla/minecraft/mods/off.jar.disabled", object));
    EXPECT_FALSE(os::same_file(target / "instances/vanilla/minecraft/mods/replaced.jar", object));
    // Once the copy has arrived, no file may remain in the old folder.
    EXPECT_THAT(test::files_below(current), ElementsAre());
}

/// A target so deep that a long name passes the system's limit there, while short ones still fit.
fs::path too_deep_below(const fs::path& root)
{
    // With the PATH_MAX of 4096 on Linux, depth is 3896. A 240-character name below it gives more
    // than 4130 characters and fails, while the fixture's longest path, the object's at 57, stays
    // under 3960.
    constexpr std::size_t depth = PATH_MAX - 200;
    auto path = root;
    while (path.native().size() + 200 < depth) {
        path /= std::string(199, 'd');
    }
    // The loop adds 200 characters a turn, a slash and 199 letters, and stops with at most 200
    // left to fill. The last name therefore has 1 to 200 letters, within the 255 bytes that common
    // file systems allow for one name.
    path /= std::string(depth - path.native().size(), 'd');
    test::must(os::create_dirs(path));
    return path;
}

TEST_F(DataMove, AFailurePartWayLosesNothingAndCanBeRetried)
{
    const DataFixture data(current);
    // Renamed last, and its new path is too long: the entries before it come back.
    test::write(current / std::string(240, 'z'), "last");
    const auto deep = too_deep_below(root / "deep");
    // Both ways must undo themselves: a rename takes the moved entries back, and a copy clears
    // away what it had written. The second round also depends on the first having left source and
    // target as they were.
    for (const bool cross : {false, true}) {
        const test::ScopedEnv copy("Q7_TEST_CROSS_DEVICE", cross ? "1" : "0");
        const auto failed = move(current, deep);
        ASSERT_FALSE(failed) << cross;
        EXPECT_EQ(failed.error().detail("to"), deep.native());
        DataFixture::expect_whole(current);
        EXPECT_EQ(test::read(current / std::string(240, 'z')), "last");
        EXPECT_THAT(test::files_below(deep), ElementsAre()) << "a retry would find the target taken";
    }
    test::must(os::remove_file(current / std::string(240, 'z')));
    EXPECT_OK(move(current, root / "fine"));
    DataFixture::expect_whole(root / "fine");
}

TEST_F(DataMove, APointerThatCannotFollowTakesTheRenamesBack)
{
    const DataFixture data(current);
    const auto target = root / "moved";
    // Stands for a pointer that cannot be written. When all entries can go back, this error
    // reaches the caller with its message unchanged.
    const auto unwritable = [] { return Result<void>(ErrorInfo(ErrorCode::io, "operation not permitted")); };
    const auto failed = move_data_folder(current, target, {}, default_home, unwritable);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "operation not permitted");
    DataFixture::expect_whole(current);
    EXPECT_THAT(test::files_below(target), ElementsAre());

    // Only what cannot go back stays in the target, and the error says where it is.
    const auto stranded = move_data_folder(current, target, {}, default_home, [&] {
        // The step runs after the entries were renamed away, so this creates a new settings.json
        // under the old name. The moved one cannot return without overwriting it and stays in the
        // target, while the other four entries go back.
        test::write(current / "settings.json", "written meanwhile");
        return unwritable();
    });
    ASSERT_FALSE(stranded);
    EXPECT_EQ(stranded.error().reason(), "dataMovedNoPointer");
    EXPECT_EQ(stranded.error().detail("dataDir"), target.native());
    EXPECT_THAT(test::files_below(target), ElementsAre("settings.json"));
    DataFixture::expect_whole(current);
}

TEST_F(DataMove, FallsBackToCopyingOntoAnotherFileSystem)
{
    const auto mount_point = root / "tmpfs";
    test::must(os::create_dirs(mount_point));
    // Mounting usually needs root or a user namespace, so the test is skipped where that is
    // refused. The override variable is not set here: the copy has to be chosen because the rename
    // itself fails between two file systems.
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=16m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    const DataFixture data(current);
    const auto report = move(current, mount_point / "data");
    const auto relinked = report ? report->relinked : 0;
    // Has to look before the mount is detached, since the copied data exists only on that tmpfs.
    if (report) {
        DataFixture::expect_whole(mount_point / "data");
    }
    ::umount2(mount_point.c_str(), MNT_DETACH);
    // A failed ASSERT leaves the test at once, so it comes after the unmount; earlier, it would
    // leave the tmpfs mounted inside the temporary directory.
    ASSERT_OK(report);
    EXPECT_EQ(report->method, MoveMethod::copy);
    EXPECT_EQ(relinked, 2);
}

class DataMoveCommands : public TestApp {
protected:
    // Marks the data folder as one found by default, since a folder fixed by the environment may
    // not be moved, as a later test shows.
    DataMoveCommands() { app.part<Startup>().data_dir_source = DataDirSource::default_; }

    // Declared before data_home, which takes its path. The default folder, where the pointer goes,
    // is then KVNLauncher below this directory instead of the user's own.
    test::TempDir elsewhere;
    test::ScopedEnv data_home{"XDG_DATA_HOME", elsewhere.path()};
    test::ScopedEnv fixed{"Q7_HOME", std::nullopt};
};

TEST_F(DataMoveCommands, MovesThePickedFolderPointsToItAndRestarts)
{
    const auto target = elsewhere / "moved";
    EXPECT_EQ(call("move_data_dir", json::Object{{"folder", target.native()}}).error().message, "pick a folder first");
    {
        const test::ScopedEnv picked("Q7_TEST_PICK_FOLDER", home.path());
        EXPECT_EQ(call("pick_data_dir").error().reason(), "sameDataDir");
    }
    // The variable takes the place of the folder dialog and is set only for the length of one
    // call.
    const auto pick = [this](const fs::path& folder) {
        const test::ScopedEnv picked("Q7_TEST_PICK_FOLDER", folder);
        return call("pick_data_dir");
    };
    EXPECT_EQ(test::must(pick(target)), json::Value(target.native()));
    // Picked after the confirmed one, and never confirmed: a retry of the first move still goes where it went.
    test::must(pick(elsewhere / "picked later"));
    const auto unpicked = call("move_data_dir", json::Object{{"folder", (elsewhere / "never picked").native()}});
    // The streamed value is evaluated only when the assertion fails, that is when `unpicked` does
    // hold a value to print.
    ASSERT_FALSE(unpicked) << json::compact(*unpicked);
    EXPECT_EQ(unpicked.error().message, "pick a folder first");

    test::write(home / "settings.json", "{}");
    const auto id = test::must(call("move_data_dir", json::Object{{"folder", target.native()}})).u64().value();
    const auto task = finished(id);
    ASSERT_EQ(task.state, TaskState::done) << json::compact(task.error);
    EXPECT_THAT(task.notes, ElementsAre("method:rename", "files:1", "relinked:0"));
    EXPECT_EQ(test::read(elsewhere / "KVNLauncher" / data_pointer_file), target.native());
    EXPECT_EQ(test::read(target / "settings.json"), "{}");
    // The task can be seen as done before the restart is requested, so the test polls for it.
    while (desktop.restarts == 0) {
        std::this_thread::sleep_for(10ms);
    }
}

TEST_F(DataMoveCommands, ADefaultFolderThatTakesNoPointerKeepsTheDataWhereTheNextStartLooks)
{
    const auto target = elsewhere / "moved";
    const auto default_home = elsewhere / "KVNLauncher";
    const test::ScopedEnv picked("Q7_TEST_PICK_FOLDER", target);
    test::write(home / "settings.json", "{}");
    const auto move = [&] {
        test::must(call("pick_data_dir"));
        return finished(test::must(call("move_data_dir", json::Object{{"folder", target.native()}})).u64().value());
    };

    // No file can be made there: refused before anything moves.
    test::write(default_home, "a file where the folder should be");
    for (const bool cross : {false, true}) {
        const test::ScopedEnv copy("Q7_TEST_CROSS_DEVICE", cross ? "1" : "0");
        EXPECT_EQ(move().state, TaskState::failed) << cross;
        EXPECT_EQ(test::read(home / "settings.json"), "{}") << cross;
        EXPECT_THAT(test::files_below(target), ElementsAre()) << cross;
    }
    test::must(os::remove_file(default_home));

    // The scratch is written, but the pointer cannot take its place: copied or renamed, the data goes back, and the
    // launcher goes on in the old folder.
    test::write(default_home / data_pointer_file / "in the way", "");
    // A folder with something in it sits where the pointer belongs, and a file cannot be renamed
    // over it. This failure comes in the arrival step, after the data has reached the target,
    // unlike the refusal above.
    for (const bool cross : {false, true}) {
        const test::ScopedEnv copy("Q7_TEST_CROSS_DEVICE", cross ? "1" : "0");
        const auto failed = move();
        ASSERT_EQ(failed.state, TaskState::failed) << cross;
        EXPECT_EQ(test::read(home / "settings.json"), "{}") << cross;
        EXPECT_THAT(test::files_below(target), ElementsAre()) << cross;
        // A failed move must also lift the block on changes, or the launcher could not go on in
        // the old folder.
        EXPECT_OK(app.jobs().writing()) << cross;
    }
    EXPECT_THAT(test::files_below(default_home), ElementsAre("data-location.txt/in the way"));
    EXPECT_EQ(desktop.restarts, 0);
}

TEST_F(DataMoveCommands, RefusesWhileAnythingRunsOrTheFolderIsFixed)
{
    const auto target = elsewhere / "moved";
    const test::ScopedEnv picked("Q7_TEST_PICK_FOLDER", target);
    test::must(call("pick_data_dir"));
    const json::Object args{{"folder", target.native()}};
    std::atomic<bool> release = false;
    test::must(
        app.jobs().spawn_task({.kind = TaskKind::content, .title = "download"}, [&](const Job&) -> Result<Notes> {
            release.wait(false);
            return Notes{};
        }));
    EXPECT_EQ(call("move_data_dir", args).error().reason(), "busyMove");
    release = true;
    release.notify_all();
    // Setting the flag only lets the task's body return; the task counts as running until its
    // state changes, and the next refusal must come from the game and not from this task.
    while (std::ranges::any_of(app.jobs().collect_tasks(), &TaskInfo::active)) {
        std::this_thread::sleep_for(10ms);
    }
    std::ignore = app.part<RunningGames>().add("survival");
    EXPECT_EQ(call("move_data_dir", args).error().reason(), "busyMove");
    app.part<RunningGames>().remove("survival");

    // A game that an earlier run left running is Java at work in the folder; a browser that it opened, a terminal or
    // a file manager there is none.
    const auto java = elsewhere / "jdk/bin/java";
    // Both processes are really sleep. What sets the game apart is the program's name, java, and
    // its working folder inside an instance.
    test::must(os::copy_regular_file("/bin/sleep", java));
    const auto runs_in = [](const fs::path& program, const fs::path& folder) {
        return test::must(os::Child::spawn({.program = program, .args = {"600"}, .dir = folder}));
    };
    test::must(os::create_dirs(home / "instances/survival/minecraft"));
    {
        const auto browser = runs_in("sleep", home.path());
        EXPECT_FALSE(data_folder_in_use(app));
    }
    {
        const auto game = runs_in(java, home / "instances/survival/minecraft");
        EXPECT_EQ(call("move_data_dir", args).error().reason(), "busyMove");
    }

    app.part<Startup>().data_dir_source = DataDirSource::env;
    EXPECT_EQ(call("pick_data_dir").error().reason(), "dataDirEnv");
}

TEST_F(DataMoveCommands, UntilAMoveFailsNothingThatWritesIntoTheDataStarts)
{
    test::write(home / "instances/survival/instance.json", R"({"id": "survival", "name": "Survival", "mc": "1.21"})");
    test::must(os::create_dirs(home / "instances/survival/minecraft/saves/World"));
    test::write(home / "pack.mrpack", "a pack");
    test::must(call("set_nick", json::Object{{"nick", "Steve"}}));
    std::atomic<bool> release = false;
    const auto move = test::must(app.jobs().spawn_task({.kind = TaskKind::move, .title = "elsewhere"}, [&](const Job&) {
        release.wait(false);
        return Result<Notes>(ErrorInfo(ErrorCode::io, "no space left"));
    }));
    // World.zip is never created, yet the answer has to be dataMoving: the block must win over any
    // complaint about what a command was given.
    const std::pair<std::string, json::Object> refused[] = {
        {"play", {{"id", "survival"}}},
        {"install_instance", {{"id", "survival"}}},
        {"install_content", {{"instance", "survival"}, {"project", "mr:AABBCCDD"}, {"title", "Lanterns"}}},
        {"install_modpack", {{"project", "AABBCCDD"}, {"title", "Pack"}}},
        {"import_dropped", {{"path", (home / "pack.mrpack").native()}}},
        {"backup_world", {{"id", "survival"}, {"dir", "World"}}},
        {"restore_world", {{"id", "survival"}, {"file", "World.zip"}}},
        {"copy_world", {{"id", "survival"}, {"dir", "World"}, {"target", "survival"}}},
        {"host_create",
         {{"spec", json::Object{{"name", "Lobby"}, {"software", "paper"}, {"mc", "1.21"}, {"eula", true}}}}},
        {"repair_instance", {{"id", "survival"}}},
    };
    for (const auto& [command, args] : refused) {
        const auto answer = call(command, args);
        EXPECT_EQ(answer ? "done" : answer.error().reason(), "dataMoving") << command;
    }
    release = true;
    release.notify_all();
    // The data is still where it was: the launcher goes on there.
    EXPECT_EQ(finished(move).state, TaskState::failed);
    EXPECT_NE(call("backup_world", json::Object{{"id", "survival"}, {"dir", "World"}}).error().reason(), "dataMoving");
}

TEST_F(DataMoveCommands, OnceTheDataMovesNoChangeReachesTheOldFolderAndTheWindowStillReads)
{
    // The page's look-ups keep their copies in the data folder too. None leaves this machine.
    test::HttpServer server;
    server.serve("/src/", R"({"sources":[{"id":"github","status":"on"}]})");
    // Look-ups go to the local server or to a proxy address on this machine. The lower-case
    // variable is cleared so that a proxy set on the machine cannot be used in its place.
    const test::ScopedEnv network[] = {
        {"Q7_SRC_URL", server.url("/src")}, {"HTTPS_PROXY", "http://127.0.0.1:9"}, {"https_proxy", std::nullopt}};
    test::write(home / "instances/survival/instance.json", R"({"id": "survival", "name": "Survival", "mc": "1.21"})");
    test::must(os::create_dirs(home / "instances/survival/minecraft/saves/World"));
    test::must(call("set_nick", json::Object{{"nick", "Steve"}}));
    const auto settings = test::read(home / "settings.json");
    std::atomic<bool> release = false;
    // The body moves nothing, so the old folder stays in place and can be compared with the lists
    // taken before and after.
    const auto move = test::must(app.jobs().spawn_task({.kind = TaskKind::move, .title = "elsewhere"}, [&](const Job&) {
        release.wait(false);
        return Result<Notes>(Notes{});
    }));
    const auto files = test::files_below(home.path());
    const std::pair<std::string, json::Object> refused[] = {
        {"set_settings", {{"patch", json::Object{{"defaultMemoryMb", 4096}}}}},
        {"report_decide", {{"id", "any"}, {"choice", "never"}}},
        {"set_nick", {{"nick", "Alex"}}},
        {"account_add_guest", {{"nick", "Alex"}}},
        {"account_select", {{"id", "guest:steve"}}},
        {"account_for_instance", {{"instance", "survival"}, {"account", nullptr}}},
        {"create_instance", {{"req", json::Object{{"name", "New"}, {"mc", "1.21"}, {"loader", "vanilla"}}}}},
        {"update_instance", {{"id", "survival"}, {"patch", json::Object{{"name", "Renamed"}}}}},
        {"duplicate_instance", {{"id", "survival"}}},
        {"delete_instance", {{"id", "survival"}}},
        {"set_shared", {{"id", "survival"}, {"kind", "resourcepacks"}, {"on", false}}},
        {"set_content_enabled", {{"id", "survival"}, {"file", "mods/a.jar"}, {"enabled", false}}},
        {"remove_content", {{"id", "survival"}, {"file", "mods/a.jar"}}},
        {"perf_dismiss", {{"id", "survival"}}},
        {"dismiss_crash", {{"id", "survival"}}},
        {"delete_world", {{"id", "survival"}, {"dir", "World"}}},
        {"add_server", {{"id", "survival"}, {"name", "Lobby"}, {"ip", "play.example.net"}}},
        {"skin_remove", {{"id", "any"}}},
        {"skin_wear", {{"skin", nullptr}, {"cape", nullptr}}},
        {"host_delete", {{"id", "lobby"}}},
        {"host_set_eula", {{"id", "lobby"}, {"agree", true}}},
        {"share_import_dismiss", {{"id", "any"}}},
        {"host_software", {}},
        {"host_versions", {{"software", "paper"}}},
        {"java_vendors", {{"major", 21}}},
        {"mc_versions", {}},
        {"loader_versions", {{"loader", "fabric"}, {"mc", "1.21"}}},
        {"recommended_version", {}},
        {"play_check", {{"id", "survival"}}},
        {"wiki_links", {{"id", "survival"}}},
        {"bg_current", {}},
        {"q7id_texture", {{"url", "https://textures.minecraft.net/texture/" + std::string(64, 'a')}}},
    };
    // Run twice, during the move and after it succeeded. Comparing the file list and settings.json
    // catches a command that answers with a refusal but has already written something, and the
    // reads show that the window still works.
    const auto nothing_changes = [&](std::string_view when) {
        for (const auto& [command, args] : refused) {
            const auto answer = call(command, args);
            EXPECT_EQ(answer ? "done" : answer.error().reason(), "dataMoving") << command << when;
        }
        EXPECT_EQ(test::files_below(home.path()), files);
        EXPECT_EQ(test::read(home / "settings.json"), settings);
        for (const auto* read : {"get_settings", "app_info", "list_tasks", "list_instances", "accounts_list"}) {
            EXPECT_OK(call(read)) << read << when;
        }
    };
    nothing_changes(" while the data moves");
    release = true;
    release.notify_all();
    EXPECT_EQ(finished(move).state, TaskState::done);
    // Until the restart this folder is the one that the launcher knows, and what reached it would be lost.
    nothing_changes(" after the move");
}

TEST_F(DataMoveCommands, AMoveWaitsForAChangeAlreadyUnderWay)
{
    std::atomic<bool> written = false;
    // Stands for a change in progress. The move task can be queued while this is held, but its
    // body has to wait until it is released.
    std::optional<Jobs::Writing> writing = test::must(app.jobs().writing());
    const auto move = test::must(app.jobs().spawn_task({.kind = TaskKind::move, .title = "elsewhere"}, [&](const Job&) {
        return written ? Result<Notes>(Notes{}) : ErrorInfo(ErrorCode::other, "moved while a change was made");
    }));
    // New changes are refused from the moment the move is queued, not from when its body starts;
    // otherwise a stream of changes could hold the move off without end.
    EXPECT_EQ(app.jobs().writing().error().reason(), "dataMoving");
    // Set before the release, because the body may run as soon as `writing` is gone and reports a
    // failure if it still reads false.
    written = true;
    writing.reset();
    const auto task = finished(move);
    EXPECT_EQ(task.state, TaskState::done) << json::compact(task.error);
}

TEST_F(DataMoveCommands, AQuitWaitsForAMoveThatHasBegun)
{
    // Cut off half-way, a move would leave the data in the new folder while the next start looks in the old one.
    const DataFixture data(elsewhere / "data");
    const auto target = elsewhere / "moved";
    std::atomic<bool> begun = false;
    const auto move = test::must(app.jobs().spawn_task(
        {.kind = TaskKind::move, .title = "elsewhere"}, [&, from = data.home, target](const Job& job) -> Result<Notes> {
            begun = true;
            begun.notify_all();
            // Waits until the shutdown asks the task to stop and only then moves the data, so the
            // whole move falls within shut_down.
            Wakeup().wait(job.stop);
            TRY(move_data_folder(from, target, {}, elsewhere / "KVNLauncher", [] { return Result<void>(); }));
            return Notes{};
        }));
    // Makes sure that the body has started, since a move still waiting when the launcher quits is
    // dropped, as the next test shows.
    begun.wait(false);
    // Even with no time left for the rest of the work.
    std::ignore = app.shut_down(deadline_in(0s));
    const auto tasks = app.jobs().collect_tasks();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].id, move);
    ASSERT_EQ(tasks[0].state, TaskState::done);
    DataFixture::expect_whole(target);
}

TEST_F(DataMoveCommands, AMoveThatHasNotBegunWhenTheLauncherQuitsNeverDoes)
{
    std::optional<Jobs::Writing> writing = test::must(app.jobs().writing());
    std::atomic<bool> moved = false;
    const auto move = test::must(app.jobs().spawn_task({.kind = TaskKind::move, .title = "elsewhere"}, [&](const Job&) {
        moved = true;
        return Result<Notes>(Notes{});
    }));
    // The order matters: quitting while the change still holds the move back, and releasing it
    // afterwards, gives the body its chance to run only once the launcher is already closing.
    app.quit();
    writing.reset();
    EXPECT_EQ(finished(move).state, TaskState::failed);
    EXPECT_FALSE(moved);
}

} // namespace
} // namespace q7::app
