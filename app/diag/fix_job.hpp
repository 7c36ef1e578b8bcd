#pragma once

#include "app/core/jobs.hpp"

namespace q7::app {

class AppState;

/// Carries out the fix of the instance's last crash, diagnosed again from its logs, as an exclusive job.
Result<JobId> fix_last_crash(AppState& app, std::string_view id);

} // namespace q7::app
