#include "app/worlds/server_lists.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "app/worlds/game_folder.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

struct ServerListLocks {
    /// The instances that share their list share its lock, under a key that is no instance's id.
    KeyedMutex::Lock lock(const Instance& instance) { return locks.lock(instance.shared.servers ? "" : instance.id); }

    KeyedMutex locks;
};

} // namespace

Result<std::vector<world::ServerEntry>> read_servers(AppState& app, const Instance& instance)
{
    const auto lock = app.part<ServerListLocks>().lock(instance);
    // Busy, and not only running: after the game's end its changes are still on their way to the common list.
    if (!app.jobs().instance_is_busy(instance.id)) {
        TRY(store::bring_shared_servers(app.paths(), instance));
    }
    return world::read_server_list(app.paths().game_dir(instance.id));
}

Result<store::SharedChange> link_shared_folders(AppState& app, const Instance& instance)
{
    const auto lock = app.part<ServerListLocks>().lock(instance);
    return store::link_shared_folders(app.paths(), instance, app.quitting());
}

Result<store::SharedChange> sync_shared_folders_back(AppState& app, const Instance& instance)
{
    const auto lock = app.part<ServerListLocks>().lock(instance);
    return store::sync_shared_folders_back(app.paths(), instance, app.quitting());
}

Result<void> change_servers(AppState& app, std::string_view id,
                            const std::function<Result<void>(const fs::path&)>& change)
{
    const auto game = TRY(idle_game_dir(app, id));
    const auto instance = TRY(app.instances().load(game.id));
    const auto lock = app.part<ServerListLocks>().lock(instance);
    TRY(store::bring_shared_servers(app.paths(), instance));
    TRY(change(game.dir));
    return store::carry_shared_servers_back(app.paths(), instance);
}

} // namespace q7::app
