#pragma once

#include "app/core/jobs.hpp"
#include "app/servers/running_servers.hpp"
#include "q7-base/guarded.hpp"
#include "q7-server/server_store.hpp"

namespace q7::app {

struct CreateSpec {
    std::string name;
    std::string software;
    std::string mc;
    bool eula = false;
    std::optional<std::uint32_t> memory_mb;
    std::optional<std::string> java_vendor;
    bool offline = false;
};
Q7_RECORD(CreateSpec, name, software, mc, eula, memory_mb, java_vendor, (offline, defaulted));

/// Held from loading a server's record to saving it, so that two changes of one server cannot undo each other. The id
/// is taken as the folder names it, so one server has one lock however its id is written.
Result<KeyedMutex::Lock> lock_server_record(AppState& app, std::string_view id);

/// Makes a server folder ready to start; a creation that fails leaves no folder.
Result<JobId> start_create_job(AppState& app, CreateSpec spec);

/// `RunningServers::state` of a server as its folder shows it: one that an earlier run of the launcher left running
/// counts as running.
ServerState server_state(AppState& app, const std::string& id);

/// Refuses a game server whose EULA is not accepted, or one that runs; the job ends once the process runs.
Result<JobId> start_server_job(AppState& app, std::string_view id);

} // namespace q7::app
