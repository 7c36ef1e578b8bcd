/*
 * Serves the commands that list, change, join and ping multiplayer servers. Changes go through
 * change_servers, which finds the idle instance, locks its list and hands the lambda the game
 * folder to work on. Joining starts a launch job, and pinging needs no instance at all.
 */
#include "app/worlds/cmd_server_list.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/play/launch_job.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-base/text.hpp"
#include "q7-store/instances.hpp"
#include "q7-world/ping.hpp"

namespace q7::app {
namespace {

struct InstanceServers {
    std::string id;
    std::string name;
    std::string mc;
    LoaderKind loader = LoaderKind::vanilla;
    std::vector<world::ServerEntry> servers;
};
Q7_RECORD(InstanceServers, id, name, mc, loader, servers);

Result<std::vector<InstanceServers>> my_servers(AppState& app)
{
    std::vector<InstanceServers> rows;
    // Failing to load the instances fails the whole command, unlike a single server list below.
    for (const auto all = TRY(app.instances().load_all()); const auto& instance : all.instances) {
        // A list that cannot be read shows as empty, so that one instance does not hide the
        // servers of the others.
        auto servers = read_servers(app, instance).value_or(std::vector<world::ServerEntry>());
        rows.push_back({instance.id, instance.name, instance.mc, instance.loader.loader, std::move(servers)});
    }
    return rows;
}

Result<void> add_server(AppState& app, std::string_view id, std::string_view name, std::string_view ip)
{
    // The address is checked before the instance is looked up, so a bad one is reported even for
    // an unknown id.
    TRY(world::check_server_address(ip));
    return change_servers(app, id, [&](const fs::path& game_dir) {
        // Only a blank name is replaced: " " becomes "Minecraft Server", while " Home " is passed
        // on with its spaces.
        return world::add_server_entry(game_dir, text::trim(name).empty() ? "Minecraft Server" : name, ip);
    });
}

Result<void> edit_server(AppState& app, std::string_view id, std::size_t index, std::string_view name,
                         std::string_view ip)
{
    // The address is held to the same check as in add_server, but a blank name is passed on as it
    // is.
    TRY(world::check_server_address(ip));
    return change_servers(
        app, id, [&](const fs::path& game_dir) { return world::edit_server_entry(game_dir, index, name, ip); });
}

Result<void> remove_server(AppState& app, std::string_view id, std::size_t index)
{
    return change_servers(app, id,
                          [&](const fs::path& game_dir) { return world::remove_server_entry(game_dir, index); });
}

Result<JobId> join_server(AppState& app, const std::string& id, const std::string& ip)
{
    TRY(world::check_server_address(ip));
    return start_launch_job(app, id, launch::Multiplayer{ip});
}

Result<std::vector<world::PingStatus>> ping_servers(AppState& app, const std::vector<world::PingTarget>& list)
{
    // The stop signal lets a round of pings end early when the launcher quits.
    return world::ping_servers(list, {.stop = app.quitting()});
}

} // namespace

void register_server_list_commands(Commands& commands)
{
    commands.async("my_servers", my_servers);
    commands.async("add_server", add_server, {"id", "name", "ip"}).writes_data();
    commands.async("edit_server", edit_server, {"id", "index", "name", "ip"}).writes_data();
    commands.async("remove_server", remove_server, {"id", "index"}).writes_data();
    commands.sync("join_server", join_server, {"id", "ip"});
    commands.async("ping_servers", ping_servers, {"list"});
}

} // namespace q7::app
