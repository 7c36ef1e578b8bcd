#pragma once

#include "q7-meta/launch_plan.hpp"

#include <stop_token>

namespace q7::launch {

/// Loaders look for the client jar under the name of their own version. This puts it there, unless it already is, and
/// makes the plan's class path name it. The oldest Forge patches the game's classes, and so gets an unsigned copy.
Result<void> place_client_jar(meta::LaunchPlan& plan, const fs::path& shared_dir, const std::stop_token& stop);

} // namespace q7::launch
