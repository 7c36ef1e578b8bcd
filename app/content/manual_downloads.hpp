#pragma once

// Some CurseForge files may only be downloaded by a person. They wait in a list, one for each instance and only for
// this run, until a file with the right SHA-1 turns up in a downloads folder.

#include "app/core/jobs.hpp"
#include "q7-content/install/outcome.hpp"

namespace q7::app {

using ManualFiles = std::vector<content::CfManualFile>;

struct CfManualEvent {
    std::string instance;
    ManualFiles remaining;
    /// The names of the projects whose files have just arrived.
    std::vector<std::string> adopted;
};
Q7_RECORD(CfManualEvent, instance, remaining, adopted);

inline constexpr Event<CfManualEvent> cf_manual_event{"q7-cf-manual"};

/// Adds those of `files` that are not waiting yet, and gives how many wait now.
std::size_t set_cf_manual_pending(AppState& app, const std::string& instance, const ManualFiles& files);
ManualFiles cf_manual_pending(AppState& app, const std::string& instance);
/// Gives up on the list, and ends its watch.
void cf_manual_forget(AppState& app, const std::string& instance);

/// A job that scans the downloads folders until no file waits, for a quarter of an hour at most. It replaces the
/// instance's earlier watch.
Result<JobId> spawn_cf_manual_watch(AppState& app, const std::string& instance);

/// One scan of the downloads folders. Gives what still waits.
Result<ManualFiles> cf_manual_scan(AppState& app, const std::string& instance);
/// The same for the folder of a file that the player picks; fails with `cfWrongFile` when nothing there matches.
Result<ManualFiles> cf_manual_choose(AppState& app, const std::string& instance);

} // namespace q7::app
