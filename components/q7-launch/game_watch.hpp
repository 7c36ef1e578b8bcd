#pragma once

#include "q7-launch/game_process.hpp"

#include <cstddef>
#include <optional>
#include <stop_token>

// Following a game to its end, and ending it.
//
// Mods show their errors in Java processes of their own, which may outlast the game. These leftovers are the `java`
// processes of the game's session and their descendants; a browser that the game opened is none of them.

namespace q7::launch {

/// Waits until the game and its leftovers have ended. Nothing when `wait` ends first; it can then be called again.
std::optional<GameExit> watch_game(GameProcess& game, const os::Wait& wait);

struct CloseTimes {
    /// For the game to save and leave, once a window was asked to close.
    Duration grace = 25s;
    /// For a game that is still starting to open a window.
    Duration window_search = 10s;
    /// Between SIGTERM and SIGKILL.
    Duration termination = 5s;
};

/// Closes the game's windows as the player would, and uses force only on a game that has none or stays. Of a game that
/// has already ended it kills the leftovers. Fails only when `quit` cuts it short.
Result<GameExit> close_game_gracefully(GameProcess& game, const CloseTimes& times, const std::stop_token& quit);

/// Kills the game and its leftovers at once.
GameExit stop_game_tree(GameProcess& game);

/// Kills the leftovers but not the game, and tells how many there were.
std::size_t kill_process_tree(const GameProcess& game);

/// `watch_game`, then completes the log and removes the run folder. Fails only when `quit` cuts it short.
Result<GameExit> wait_game_exit(GameProcess& game, const std::stop_token& quit);

} // namespace q7::launch
