#pragma once

#include "app/core/jobs.hpp"
#include "q7-diag/crash_files.hpp"
#include "q7-diag/last_crash.hpp"

namespace q7::app {

class AppState;

/// Carries out the fix of the instance's last crash, diagnosed again from its logs, as an exclusive job.
Result<JobId> fix_last_crash(AppState& app, std::string_view id);

/// The logs that the record names, with the game's `latest.log` whatever its age.
std::vector<diag::LogSource> collect_crash_logs(const AppState& app, std::string_view id, const diag::LastCrash& crash);

} // namespace q7::app
