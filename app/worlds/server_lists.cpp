#include "app/worlds/server_lists.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "app/worlds/game_folder.hpp"
#include "q7-store/instances.hpp"

#include <map>

namespace q7::app {
namespace {

struct ServerLists {
    /// The instances that share their list share its lock, under a key that is no instance's id.
    KeyedMutex::Lock lock(const Instance& instance) { return locks.lock(instance.shared.servers ? "" : instance.id); }

    KeyedMutex locks;
    /// Each instance's list as its last launch left it for the game.
    Guarded<std::map<std::string, store::ServerListMark, std::less<>>> found;
};

} // namespace

Result<std::vector<world::ServerEntry>> read_servers(AppState& app, const Instance& instance)
{
    const auto lock = app.part<ServerLists>().lock(instance);
    // Busy, and not only running: after the game's end its changes are still on their way to the common list.
    if (!app.jobs().instance_is_busy(instance.id)) {
        TRY(store::bring_shared_servers(app.paths(), instance));
    }
    return world::read_server_list(app.paths().game_dir(instance.id));
}

Result<store::SharedChange> link_shared_folders(AppState& app, const Instance& instance)
{
    auto& lists = app.part<ServerLists>();
    const auto lock = lists.lock(instance);
    auto linked = store::link_shared_folders(app.paths(), instance, app.quitting());
    lists.found.lock()->insert_or_assign(instance.id, store::mark_server_list(app.paths(), instance.id));
    return linked;
}

Result<store::SharedChange> sync_shared_folders_back(AppState& app, const Instance& instance)
{
    auto& lists = app.part<ServerLists>();
    const auto lock = lists.lock(instance);
    const auto found = lists.found.lock()->extract(instance.id);
    return store::sync_shared_folders_back(app.paths(), instance, found ? found.mapped() : store::ServerListMark{},
                                           app.quitting());
}

Result<void> change_servers(AppState& app, std::string_view id,
                            const std::function<Result<void>(const fs::path&)>& change)
{
    const auto game = TRY(idle_game_dir(app, id));
    const auto instance = TRY(app.instances().load(game.id));
    const auto lock = app.part<ServerLists>().lock(instance);
    TRY(store::bring_shared_servers(app.paths(), instance));
    TRY(change(game.dir));
    return store::carry_shared_servers_back(app.paths(), instance);
}

} // namespace q7::app
