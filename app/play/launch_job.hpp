#pragma once

#include "q7-launch/quick_play.hpp"
#include "q7-model/progress.hpp"

#include <optional>

namespace q7::app {

class AppState;

/// Takes an instance from the press of Play to the recorded end of its game, as an exclusive job that goes from
/// "running" over "playing" to "exited", or fails with the reason `gameCrashed`. Refused with `noNick` while there is
/// no account, and with `busy`.
Result<JobId> start_launch_job(AppState& app, const std::string& id, std::optional<launch::QuickPlay> quick_play = {});

} // namespace q7::app
