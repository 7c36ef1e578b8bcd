/*
 * Drives the instance commands by name, as the front end would, and checks both their JSON answers
 * and what they leave on disk, in the settings and in the object store. The fixture's helpers
 * build the arguments, and `must` unwraps a result that has to succeed. Several tests reach past
 * the commands into the app's parts to set up what a command alone could not, such as a running
 * game or a file shared with a server. Within a test the steps build on each other, so their order
 * matters.
 */
#include "app/content/manual_downloads.hpp"
#include "app/core/settings.hpp"
#include "app/instances/last_log.hpp"
#include "app/play/running_games.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-store/instances.hpp"
#include "q7-store/objects.hpp"

namespace q7::app {
namespace {

using json::Object;
using test::must;

class InstanceCommands : public TestApp {
protected:
    // Sends a loader version even for vanilla, which lets a test see that it is dropped there.
    Result<json::Value> create(std::string_view name, std::string_view mc = "1.20.1",
                               std::string_view loader = "vanilla")
    {
        return call("create_instance",
                    Object{{"req", Object{{"name", name}, {"mc", mc}, {"loader", loader}, {"loaderVersion", "0.15"}}}});
    }

    // Patches the instance with the id `pack`, so the test has to create "Pack" first.
    Result<json::Value> update(std::string_view patch)
    {
        return call("update_instance", Object{{"id", "pack"}, {"patch", must(json::parse(patch, "patch"))}});
    }

    // One set of arguments serves several commands: `set_shared` needs `kind` and `on`, and the
    // others are expected to put up with them.
    Result<json::Value> on(std::string command, std::string_view id)
    {
        return call(std::move(command), Object{{"id", id}, {"kind", "screenshots"}, {"on", true}});
    }

    std::optional<std::string> selected() const { return app.settings().current().selected_instance; }
};

TEST_F(InstanceCommands, CreatingChecksTheRequestAndSelectsTheInstance)
{
    // Each é is two bytes, so this name has 64 characters in 128 bytes. It is accepted and one é
    // more is not: the limit counts characters.
    const auto longest = text::join(std::vector<std::string>(64, "é"), "");
    EXPECT_FAILS(create(longest + "é"), ErrorCode::other, "reason=badName");
    // Both fields are bad here, and the name is the one reported.
    EXPECT_FAILS(create(" ", ""), ErrorCode::other, "reason=badName");
    EXPECT_FAILS(create("Pack", " "), ErrorCode::other, "reason=badVersion");
    // A name without any ASCII letter or digit still gets a usable id.
    EXPECT_EQ(must(create(longest))["id"], "instance");

    const auto vanilla = must(create("  My Pack ", " 1.20.1 "));
    EXPECT_EQ(vanilla["name"], "My Pack");
    EXPECT_EQ(vanilla["mc"], "1.20.1");
    EXPECT_TRUE(vanilla["loader"]["version"].is_null());
    // The id `my-pack` is taken by now, so the same name gets `my-pack-2`, which the selection
    // below shows.
    EXPECT_EQ(must(create("My Pack", "1.20.1", "fabric"))["loader"]["version"], "0.15");
    EXPECT_EQ(selected(), "my-pack-2");

    EXPECT_EQ(must(on("duplicate_instance", "my-pack"))["id"], "my-pack-copy");
    // The four are `instance`, `my-pack`, `my-pack-2` and `my-pack-copy`.
    EXPECT_EQ(must(call("list_instances")).items().size(), 4);
}

TEST_F(InstanceCommands, APatchChangesOnlyWhatItNamesAndARefusedOneNothing)
{
    must(create("Pack"));
    // The patches are applied in turn to one instance. 100 MB is raised to 512, null then leaves
    // that 512 alone, and 0 clears it. A window 320 wide is kept, while one 300 wide clears the
    // setting. JVM arguments are split at Unicode spaces as well as ASCII ones, and a lone quote
    // is kept as an ordinary character.
    const std::vector<std::array<std::string_view, 3>> cases{
        {R"({"memoryMb":100})", "memoryMb", "512"},
        {R"({"memoryMb":null})", "memoryMb", "512"},
        {R"({"memoryMb":0})", "memoryMb", "null"},
        {R"({"window":[320,240]})", "window", "[320,240]"},
        {R"({"window":[300,600]})", "window", "null"},
        {R"({"jvmArgs":"  -Da=\"b \t -Xss1m "})", "jvmArgs", R"(["-Da=\"b","-Xss1m"])"},
        {R"({"jvmArgs":"-Xss1m\u00a0-Dé=1\u2003"})", "jvmArgs", R"(["-Xss1m","-Dé=1"])"},
        {R"({"java":{"value":17,"kind":"major"}})", "java", R"({"kind":"major","value":17})"},
        {R"({"prereleaseUpdates":true})", "prereleaseUpdates", "true"},
        {R"({"name":" Other "})", "name", R"("Other")"},
    };
    for (const auto& [patch, key, value] : cases) {
        EXPECT_EQ(json::compact(must(update(patch))[key]), value) << patch;
    }

    const auto before = must(on("get_instance", "pack"));
    EXPECT_EQ(must(update("{}")), before);
    // The memory value is good and the name is not: the comparison with `before` below fails if
    // the good half was applied.
    EXPECT_FAILS(update(R"({"name":"","memoryMb":4096})"), ErrorCode::other, "reason=badName");
    EXPECT_FAILS(update(R"({"name":"New","java":{"kind":"path","value":"/java"}})"), ErrorCode::unsupported);
    EXPECT_EQ(must(on("get_instance", "pack")), before);
}

TEST_F(InstanceCommands, NoSpellingOfItsIdReachesTheFilesOfARunningGame)
{
    must(create("Pack"));
    const auto world = test::write(app.paths().game_dir("pack") / "saves/level.dat", "");
    // The hold has to stay in scope to the end, or the instance would no longer be busy when the
    // commands try it.
    const auto hold = must(app.jobs().hold("pack"));
    app.part<RunningGames>().add("pack");

    const auto view = must(call("list_instances"))[0];
    EXPECT_TRUE(view["running"] == true && view["busy"] == true);
    // The trailing slash names the same folder, so it must meet the same refusal.
    for (const auto* id : {"pack", "pack/"}) {
        EXPECT_FAILS(on("delete_instance", id), ErrorCode::other, "reason=busy");
    }
    // A path inside the instance and one that climbs out of the folder are refused for what they
    // are, before being busy comes into it.
    EXPECT_FAILS(on("delete_instance", "pack/minecraft"), ErrorCode::not_found);
    EXPECT_FAILS(on("delete_instance", "../instances"), ErrorCode::unsafe_path);
    // Upper case and punctuation do not get round the hold either.
    EXPECT_FAILS(on("set_shared", "PACK!"), ErrorCode::other, "reason=busy");
    EXPECT_TRUE(fs::exists(world));
}

TEST_F(InstanceCommands, DeletingSparesSharedContentAndClearsOnlyWhatWasItsOwn)
{
    must(create("A"));
    must(create("B"));
    // The same scratch file is rewritten for each object; the store tells them apart by their
    // bytes.
    const auto stored = [&](std::string_view bytes) { return must(app.objects().add(test::write(home / "f", bytes))); };
    const auto own = stored("only a's");
    const auto both = stored("a's and b's");
    const auto linked_elsewhere = stored("a's and a server's");
    // Does what an installation leaves behind: the object placed in the game's `mods` folder and
    // an entry with its hash in the instance's content.
    const auto give = [&](std::string_view id, std::initializer_list<const store::StoredObject*> objects) {
        must(app.instances().change(id, [&](Instance& instance) -> Result<void> {
            for (const auto* object : objects) {
                auto file = "mods/" + object->sha1.str() + ".jar";
                TRY(app.objects().place(object->sha1, app.paths().game_dir(id) / file));
                instance.content.push_back({.file = must(normalize_rel_path(file)), .sha1 = object->sha1.str()});
            }
            return {};
        }));
    };
    give("a", {&own, &both, &linked_elsewhere});
    give("b", {&both});
    const auto plugins = home.path() / "servers/lobby/plugins";
    fs::create_directories(plugins);
    // No instance lists this use of the object; the hard link in the server's folder is the only
    // sign of it.
    fs::create_hard_link(app.objects().path_of(linked_elsewhere.sha1), plugins / "p.jar");
    const auto in_store = [&](const store::StoredObject& object) {
        return fs::exists(app.objects().path_of(object.sha1));
    };
    test::write(app.paths().game_dir("a") / "screenshots/shot.png", "picture");
    // The one file moved is the screenshot, which from here on belongs to the common folder.
    EXPECT_EQ(must(on("set_shared", "a"))["moved"], 1);
    EXPECT_EQ(must(on("shared_status", "b"))[2]["others"][0], "A");
    for (const auto* id : {"a", "b"}) {
        set_cf_manual_pending(app, id, {{.mod_id = 1, .file_name = "blocked.jar"}});
    }

    // Of the three objects in `a`, one has no other user, one is still listed by `b`, and one is
    // still linked from the server. Only the first may go.
    must(on("delete_instance", "a"));
    EXPECT_FALSE(in_store(own));
    EXPECT_TRUE(in_store(both) && in_store(linked_elsewhere));
    EXPECT_EQ(selected(), "b");
    EXPECT_TRUE(cf_manual_pending(app, "a").empty());
    EXPECT_EQ(cf_manual_pending(app, "b").size(), 1U);
    // With `b` gone too, nothing uses `both` any longer, so it leaves the store.
    must(on("delete_instance", "b"));
    EXPECT_FALSE(in_store(both));
    EXPECT_EQ(selected(), std::nullopt);
    // The shared picture outlives both instances, including the one it came from.
    EXPECT_EQ(test::read(app.paths().common_dir() / "screenshots/shot.png"), "picture");
}

TEST_F(InstanceCommands, TheLastLogIsTheTailOfTheNewestFileWithoutItsMarks)
{
    // An instance without logs gives an empty answer, not an error.
    EXPECT_EQ(json::compact(must(on("read_last_log", "a"))), R"({"lines":[],"path":null,"truncated":false})");
    const auto dir = app.paths().game_logs_dir("a");
    // Sorts after `run.log` by name but is an hour older, so a choice by name would pick the wrong
    // file.
    const auto old = test::write(dir / "z.log", "old");
    fs::last_write_time(old, fs::last_write_time(old) - 1h);
    // One line for each rule: the header goes, a later line with `#` stays, `[err]` turns into the
    // level, and a byte that is not UTF-8 becomes a replacement character. The first line also
    // ends in CRLF.
    const auto log = test::write(dir / "run.log", "# header\r\nfirst\n# shown\n[err] Exception in \xff");
    // Written last, yet it must not be taken for the log.
    test::write(dir / "run.skin.txt", "newer");

    EXPECT_EQ(json::compact(must(read_log_tail(app.paths(), "a")).lines),
              R"([{"level":"info","text":"first"},{"level":"info","text":"# shown"},)"
              R"({"level":"error","text":"Exception in �"}])");

    // Exactly 5000 lines fit without truncation; with one more in front, that one is dropped and
    // the flag is set.
    const auto most = text::join(std::vector<std::string>(5000, "line"), "\n");
    for (const auto& [before, truncated] : {std::pair("", false), std::pair("dropped\n", true)}) {
        test::write(log, before + most);
        const auto tail = must(read_log_tail(app.paths(), "a"));
        EXPECT_EQ(std::tuple(tail.lines.size(), tail.lines.front().text, tail.truncated),
                  std::tuple(5000, "line", truncated));
    }

    // Only the end of a long log is read: what lies before it, and the line cut in two, are left out.
    test::write(log, "# header\n" + std::string(5 * MiB, 'x') + "\n# kept\nlast");
    // `# kept` comes first in what is returned but is no header, since it does not begin the file.
    const auto tail = must(read_log_tail(app.paths(), "a"));
    EXPECT_EQ(json::compact(tail.lines), R"([{"level":"info","text":"# kept"},{"level":"info","text":"last"}])");
    EXPECT_TRUE(tail.truncated);
}

TEST_F(InstanceCommands, AFolderIsCreatedAndHandedToTheDesktop)
{
    // Stands in for the desktop's opener and leaves a file in the folder it is given. It uses
    // shell built-ins alone, because `PATH` is cut down to its own folder.
    const auto opener = test::write(home / "bin/xdg-open", "#!/bin/sh\n: > \"$1/opened\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    const test::ScopedEnv path("PATH", opener.parent_path());
    const auto open = [&](std::string_view what, const json::Value& instance) {
        return call("open_folder", Object{{"what", what}, {"instance", instance}});
    };

    EXPECT_FAILS(open("mods", "a"), ErrorCode::other, "unknown folder");
    EXPECT_FAILS(open("saves", nullptr), ErrorCode::other, "missing instance");
    EXPECT_FAILS(open("logs", "../.."), ErrorCode::unsafe_path);
    // Nothing has made this folder yet, so the script can succeed only if the command creates it
    // first.
    ASSERT_OK(open("saves", "a"));
    // The opener runs as a process of its own and may finish after the command has returned.
    EXPECT_TRUE(test::eventually([&] { return fs::exists(app.paths().game_dir("a") / "saves/opened"); }));
}

} // namespace
} // namespace q7::app
