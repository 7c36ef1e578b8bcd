#pragma once

#include "app/core/jobs.hpp"
#include "q7-launch/game_process.hpp"

namespace q7::app {

/// A game that has ended.
struct GameRun {
    std::string instance;
    Timestamp started;
    fs::path log_file;
    launch::GameExit exit{};
    bool stopped_by_player = false;
};

/// Starts the game, marks `job` as playing, and waits for the end. When the launcher quits first this fails, and the
/// game goes on.
Result<GameRun> run_game(AppState& app, const Job& job, const std::string& instance, const launch::GameStart& start);

/// Adds the run to the instance's play time, and carries what the game changed to the shared folders.
Result<void> record_play(AppState& app, const GameRun& run);

/// Brings the window back from the tray, unless a game still runs.
void reshow_window_if_idle(AppState& app);

} // namespace q7::app
