/*
 * Checks two things about worlds through the commands: that quick play follows from the installed
 * version files, and that a backup in progress keeps its instance from being held by anything else
 * until it is stopped.
 */
#include "app/tests/test_app.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"

#include <thread>

namespace q7::app {
namespace {

using test::must;

class WorldCommands : public TestApp {
protected:
    bool quick_play() { return must(call("list_worlds", json::Object{{"id", "a"}}))["quickPlay"].boolean().value(); }

    void put_version(const std::string& id, std::string_view document)
    {
        test::write(app.paths().meta_dir() / "versions" / (id + ".json"), document);
    }
};

TEST_F(WorldCommands, QuickPlayIsJudgedByWhatIsInstalled)
{
    must(app.instances().create({.id = "a",
                                 .name = "a",
                                 .mc = "1.20.1",
                                 .loader = {LoaderKind::fabric, "0.15.0"},
                                 .loader_profile_id = "fabric-1.20.1"}));
    // No version file is installed yet, which counts as no quick play rather than as an error.
    EXPECT_FALSE(quick_play());

    // A loader's profile may leave the game's arguments to the game version it inherits from.
    put_version("fabric-1.20.1", R"({"id":"fabric-1.20.1","inheritsFrom":"1.20.1","mainClass":"Knot"})");
    // Both files can now be read, but the old-style argument string offers no quick play.
    put_version("1.20.1", R"({"id":"1.20.1","mainClass":"Main","minecraftArguments":"--username x"})");
    EXPECT_FALSE(quick_play());
    // The loader's profile is unchanged; the answer turns only because the game version now has an
    // argument for the singleplayer feature.
    put_version("1.20.1", R"({"id":"1.20.1","mainClass":"Main",
        "arguments":{"game":[{"rules":[{"action":"allow","features":{"is_quick_play_singleplayer":true}}],
                              "value":["--quickPlaySingleplayer","${quickPlaySingleplayer}"]}]}})");
    EXPECT_TRUE(quick_play());
}

TEST_F(WorldCommands, ABackupHoldsTheInstanceAgainstALaunchUntilItEnds)
{
    must(app.instances().create({.id = "a", .name = "a", .mc = "1.20.1"}));
    const auto world = app.paths().game_dir("a") / "saves" / "World";
    test::write(world / "level.dat", "");
    // Sparse: it costs no disk, yet its backup lasts until it is stopped.
    fs::resize_file(test::write(world / "region" / "r.0.0.mca", ""), 64ULL << 30U);

    // Written by the backup's thread and read only after the join, so it needs no lock.
    std::optional<Result<json::Value>> backup;
    std::jthread backing_up([&] { backup = call("backup_world", json::Object{{"id", "a"}, {"dir", "World"}}); });
    // The backup takes its hold on the instance before it writes, so a first entry in the backup
    // folder proves that the hold is in place.
    ASSERT_TRUE(test::eventually([&] {
        const auto entries = os::list_dir(app.paths().backups_dir() / "a");
        return entries && !entries->empty();
    }));
    EXPECT_FAILS(app.jobs().hold("a"), ErrorCode::other, "instance is busy | instance=a | reason=busy");

    // Quitting raises the stop signal that the backup was given; without it the join would wait
    // for all 64 GiB.
    app.quit();
    backing_up.join();
    EXPECT_FALSE(backup->has_value());
    // The hold ended with the command, even though the backup failed, so the instance can be held
    // again.
    EXPECT_OK(app.jobs().hold("a"));
}

} // namespace
} // namespace q7::app
