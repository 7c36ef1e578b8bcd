#pragma once

#include "q7-launch/prepare.hpp"

// The way from an instance to a game that is ready to start, for every job that starts one.

namespace q7::app {

class AppState;

/// Installs the instance, and says what is to be started. The caller adds who plays.
Result<launch::LaunchRequest> install_for_launch(AppState& app, std::string_view id, const ProgressReporter& progress);

Result<launch::PreparedLaunch> prepare_launch(AppState& app, const launch::LaunchRequest& request,
                                              const ProgressReporter& progress);

} // namespace q7::app
