/*
 * Puts the hosting of game servers at the command table's disposal: each handler takes the app and
 * the named arguments, checks the id, and passes the work to the server store, the start and
 * create jobs or the table of running servers. What is known of a server comes from two sources,
 * its saved record and `RunningServers`, and the list joins them. Changes to a record load it,
 * alter it and save it under a lock. Deleting a server or changing its online mode requires it to
 * be stopped.
 */
#include "app/servers/cmd_servers.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/links/openers.hpp"
#include "app/play/game_services.hpp"
#include "app/servers/running_servers.hpp"
#include "app/servers/server_context.hpp"
#include "app/servers/server_jobs.hpp"
#include "q7-java/vendor.hpp"
#include "q7-os/process_table.hpp"
#include "q7-server/server_store.hpp"
#include "q7-server/software.hpp"

#include <algorithm>

namespace q7::app {

namespace {

constexpr auto stop_wait = 30s;
// Holds for one server at a time, since `stop_all` goes through them in turn: three servers that
// ignore the stop word take at least 60 seconds.
constexpr auto exit_stop_wait = 20s;

struct ServerSoftwareView {
    std::string id;
    std::string name;
    bool proxy = false;
    bool plugins = false;
    std::string source;
};
Q7_RECORD(ServerSoftwareView, id, name, proxy, plugins, source);

// One row of the list: the saved record plus what is found out anew at each call. `running` and
// `starting` come from one state and so are never both true.
struct ServerView {
    server::ServerInst server;
    bool running = false;
    /// A start is on its way: its Java is being installed, and the server does not run yet.
    bool starting = false;
    std::string dir;
    bool plugins_ok = false;
    bool offline = false;
};
Q7_RECORD(ServerView, (server, flattened), running, starting, dir, plugins_ok, offline);

std::vector<ServerSoftwareView> host_software(AppState& app)
{
    // Software whose source is disabled is left out, so it is not offered for a new server.
    const auto off = server::disabled_sources(source_context(app));
    std::vector<ServerSoftwareView> rows;
    for (const auto& row : server::server_software) {
        if (std::ranges::count(off, row.source) == 0) {
            rows.push_back(
                {std::string(row.id), std::string(row.label), row.proxy, row.plugins, std::string(row.source)});
        }
    }
    return rows;
}

Result<std::vector<std::string>> host_versions(AppState& app, std::string_view software)
{
    return server::software_versions(source_context(app), software);
}

std::vector<ServerView> host_list(AppState& app)
{
    auto& running = app.part<RunningServers>();
    // One look through the processes usually answers for every server: none runs that the table does not know.
    const bool any_unwatched = os::folder_in_use(server::servers_root(app.paths()));
    std::vector<ServerView> rows;
    for (auto& record : server::list_servers(app.paths())) {
        const auto dir = server::server_dir(app.paths(), record.id);
        // If no process works below the servers' root, the table alone answers. Otherwise each
        // folder is searched too, so that a server the table does not know still shows as running.
        const auto state = dir && any_unwatched ? running.state(record.id, *dir) : running.state(record.id);
        ServerView row{.running = state == ServerState::running,
                       .starting = state == ServerState::starting,
                       .dir = dir ? dir->string() : std::string(),
                       .plugins_ok = server::software_has_plugins(record.software),
                       .offline = dir && server::server_is_offline(*dir)};
        // Moved last, because the lines above still read the record's id and software.
        row.server = std::move(record);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<JobId> host_create(AppState& app, CreateSpec spec)
{
    return start_create_job(app, std::move(spec));
}

Result<JobId> host_start(AppState& app, std::string_view id)
{
    return start_server_job(app, id);
}

/// An id that names no server names none that runs: there is nothing to stop.
void host_stop(AppState& app, std::string_view id)
{
    // The table is keyed by the normalized id, so the raw one must not be used to look a server
    // up.
    const auto normal = normal_server_id(id);
    const auto dir = server::server_dir(app.paths(), id);
    if (normal && dir) {
        app.part<RunningServers>().stop(*normal, *dir, stop_wait);
    }
}

ServerStatus host_status(AppState& app, std::string_view id)
{
    const auto dir = server::server_dir(app.paths(), id);
    const auto normal = normal_server_id(id);
    if (!dir || !normal) {
        return ServerStatus{};
    }
    auto status = app.part<RunningServers>().status(*normal, *dir / "q7-console.log");
    // `status` knows just the servers in the table. One found by its folder is reported as running
    // without a pid, and its lines come from its last known run or from the log file.
    status.running = status.running || app.part<RunningServers>().state(*normal, *dir) == ServerState::running;
    return status;
}

Result<void> host_command(AppState& app, std::string_view id, std::string_view line)
{
    // Reaches servers started from here. One that was merely found in its folder has no input pipe
    // to write to, so the call fails for it.
    return app.part<RunningServers>().send_line(TRY(normal_server_id(id)), line);
}

/// Also while it starts, which writes into its folder until Java runs.
Result<void> refuse_while_running(AppState& app, const std::string& id, std::string_view message)
{
    if (server_state(app, id) != ServerState::stopped) {
        return ErrorInfo(ErrorCode::other, std::string(message)).with_detail("id", id);
    }
    return {};
}

Result<void> host_delete(AppState& app, std::string_view id)
{
    // The check and the deletion use the same normalized id, so they cannot speak of two different
    // servers.
    const auto normal = TRY(normal_server_id(id));
    TRY(refuse_while_running(app, normal, "stop the server before deleting it"));
    return server::delete_server_dir(app.paths(), normal);
}

Result<void> host_open_dir(AppState& app, std::string_view id)
{
    return open_in_explorer(TRY(server::server_dir(app.paths(), id)));
}

// An argument that is absent leaves its field alone, and an empty vendor clears the choice. An
// unknown Java version or vendor refuses the whole call before anything is saved, while memory out
// of range is clamped and accepted.
Result<server::ServerInst> host_set_runtime(AppState& app, std::string_view id, std::optional<std::uint32_t> java_major,
                                            std::optional<std::string> vendor, std::optional<std::uint32_t> memory_mb)
{
    // Held until the function returns, so that another holder of the lock cannot change the record
    // between the load and the save.
    const auto held = TRY(lock_server_record(app, id));
    auto record = TRY(server::load_server(app.paths(), id));
    if (java_major) {
        if (std::ranges::count(server::server_java_majors, *java_major) == 0) {
            return ErrorInfo(ErrorCode::other, "unsupported Java version").with_detail("java", *java_major);
        }
        record.java_major = *java_major;
    }
    if (vendor && vendor->empty()) {
        record.java_vendor.reset();
    } else if (vendor) {
        if (std::ranges::count(server::server_java_vendors, *vendor) == 0) {
            return ErrorInfo(ErrorCode::other, "unknown Java vendor").with_detail("vendor", *vendor);
        }
        record.java_vendor = vendor;
    }
    if (memory_mb) {
        record.memory_mb = server::clamp_memory(*memory_mb);
    }
    TRY(server::save_server(app.paths(), record));
    return record;
}

Result<void> host_set_offline(AppState& app, std::string_view id, bool offline)
{
    const auto dir = TRY(server::server_dir(app.paths(), id));
    // Just `stopped` passes, so a start that is still on its way refuses the change as well.
    if (app.part<RunningServers>().state(TRY(normal_server_id(id)), dir) != ServerState::stopped) {
        return ErrorInfo::refusal("serverRunning", "stop the server first");
    }
    return server::write_online_mode(dir, offline);
}

Result<server::ServerInst> host_set_eula(AppState& app, std::string_view id, bool agree)
{
    const auto held = TRY(lock_server_record(app, id));
    auto record = TRY(server::load_server(app.paths(), id));
    // The file comes first: if it cannot be written, the saved record keeps its former answer.
    TRY(server::write_eula_file(TRY(server::server_dir(app.paths(), id)), agree));
    record.eula = agree;
    TRY(server::save_server(app.paths(), record));
    return record;
}

Result<std::vector<java::VendorItem>> java_vendors(AppState& app, std::uint32_t major)
{
    return java::list_vendor_java(app.part<GameServices>().java, major);
}

} // namespace

// The names in braces are the arguments as the caller sends them. They stand in the order of the
// handler's parameters after `app`, so a new parameter needs its name at the same place.
void register_server_commands(Commands& commands)
{
    commands.async("host_software", host_software).writes_data();
    commands.async("host_versions", host_versions, {"software"}).writes_data();
    commands.async("host_list", host_list);
    commands.async("host_create", host_create, {"spec"});
    commands.async("host_start", host_start, {"id"});
    commands.async("host_stop", host_stop, {"id"});
    commands.async("host_status", host_status, {"id"});
    commands.async("host_command", host_command, {"id", "line"});
    commands.async("host_delete", host_delete, {"id"}).writes_data();
    commands.async("host_open_dir", host_open_dir, {"id"});
    commands.async("host_set_runtime", host_set_runtime, {"id", "javaMajor", "vendor", "memoryMb"}).writes_data();
    commands.async("host_set_offline", host_set_offline, {"id", "offline"}).writes_data();
    commands.async("host_set_eula", host_set_eula, {"id", "agree"}).writes_data();
    commands.async("java_vendors", java_vendors, {"major"}).writes_data();
}

void stop_all_servers(AppState& app)
{
    app.part<RunningServers>().stop_all(exit_stop_wait);
}

} // namespace q7::app
