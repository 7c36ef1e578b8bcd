#pragma once

#include "app/play/game_run.hpp"
#include "q7-diag/last_crash.hpp"

namespace q7::app {

/// Looks at what the run left behind and brings the instance's crash record in line: written after a crash, else
/// removed. A game that the player stopped has not crashed, whatever its exit code, unless a cause is found.
std::optional<diag::LastCrash> check_for_crash(AppState& app, const GameRun& run);

/// How the launch job fails after `crash`.
ErrorInfo game_crashed(AppState& app, const GameRun& run, const diag::LastCrash& crash);

} // namespace q7::app
