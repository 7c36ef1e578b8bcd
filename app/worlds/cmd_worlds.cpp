#include "app/worlds/cmd_worlds.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/play/launch_job.hpp"
#include "app/worlds/game_folder.hpp"
#include "q7-launch/command.hpp"
#include "q7-loader/install.hpp"
#include "q7-meta/versions.hpp"
#include "q7-store/instances.hpp"
#include "q7-world/backups.hpp"
#include "q7-world/saves.hpp"
#include "q7-world/world_info.hpp"

namespace q7::app {
namespace {

struct WorldsView {
    std::vector<world::WorldInfo> worlds;
    std::vector<world::WorldBackup> backups;
    std::uint32_t broken = 0;
    bool quick_play = false; ///< The game can start straight into a world.
    std::uint64_t keep = world::world_backup_keep;
};
Q7_RECORD(WorldsView, worlds, backups, broken, quick_play, keep);

struct BackupLocks : KeyedMutex {};

fs::path backups_dir(const AppState& app, const GameFolder& game)
{
    return app.paths().backups_dir() / game.id;
}

Result<bool> version_opens_worlds(const DataPaths& paths, std::string_view id)
{
    const auto file = TRY(meta::version_json_path(paths, id));
    const auto version = TRY(meta::parse_version_json(TRY(os::read_file(file)), file.native()));
    return launch::supports_quick_play(version, launch::Singleplayer());
}

/// Judged by what is installed: a loader's profile may leave the game's arguments to its game version.
bool opens_worlds(const DataPaths& paths, const Instance& instance)
{
    const auto profile = loader::launch_version_id(paths, instance);
    return profile && (version_opens_worlds(paths, *profile).value_or(false) ||
                       version_opens_worlds(paths, instance.mc).value_or(false));
}

Result<WorldsView> list_worlds(AppState& app, std::string_view id)
{
    const auto game = TRY(instance_game_dir(app, id));
    const auto instance = TRY(app.instances().load(game.id));
    auto [worlds, broken] = world::list_worlds_in(game.dir, app.quitting());
    return WorldsView{std::move(worlds), world::list_world_backups(backups_dir(app, game)), broken,
                      opens_worlds(app.paths(), instance)};
}

/// Runs `change` on the worlds of an instance whose game is closed. A game that started meanwhile would write under
/// it, tearing a backup that is still counted whole, so the instance is held against a launch until the change ends,
/// as an exclusive job holds it. Changes of one instance's worlds wait for each other rather than refuse.
template <class Change>
auto change_worlds(AppState& app, std::string_view id, const Change& change) -> decltype(change(GameFolder()))
{
    const auto game = TRY(idle_game_dir(app, id));
    const auto lock = app.part<BackupLocks>().lock(game.id);
    const auto hold = TRY(app.jobs().hold(game.id));
    return change(game);
}

Result<world::WorldBackup> backup_world(AppState& app, std::string_view id, std::string_view dir)
{
    return change_worlds(app, id, [&](const GameFolder& game) {
        return world::backup_world_zip(backups_dir(app, game), game.dir, dir, app.quitting());
    });
}

Result<std::string> restore_world(AppState& app, std::string_view id, std::string_view file)
{
    return change_worlds(app, id, [&](const GameFolder& game) {
        return world::restore_world_backup(backups_dir(app, game), game.dir, file, app.quitting());
    });
}

Result<std::string> copy_world(AppState& app, std::string_view id, std::string_view dir, std::string_view target)
{
    const auto from = TRY(instance_game_dir(app, id));
    const auto to = TRY(instance_game_dir(app, target));
    return world::copy_world_dir(from.dir, dir, to.dir, app.quitting());
}

Result<void> delete_world(AppState& app, std::string_view id, std::string_view dir)
{
    // A backup that is being made would miss what vanishes under it, and still count as whole.
    return change_worlds(
        app, id, [&](const GameFolder& game) { return world::delete_world_dir(game.dir, dir, app.quitting()); });
}

Result<JobId> play_world(AppState& app, const std::string& id, std::string_view dir)
{
    const auto world = TRY(normalize_rel_path(dir));
    return start_launch_job(app, id, launch::Singleplayer{world.str()});
}

} // namespace

void register_world_commands(Commands& commands)
{
    commands.async("list_worlds", list_worlds, {"id"}).open_to_tools();
    commands.async("backup_world", backup_world, {"id", "dir"}).writes_data();
    commands.async("restore_world", restore_world, {"id", "file"}).writes_data();
    commands.async("copy_world", copy_world, {"id", "dir", "target"}).writes_data();
    commands.async("delete_world", delete_world, {"id", "dir"}).writes_data();
    commands.sync("play_world", play_world, {"id", "dir"});
}

} // namespace q7::app
