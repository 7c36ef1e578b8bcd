#pragma once

#include "q7-base/error.hpp"

namespace q7::app {

class AppState;

/// An instance that exists, whatever its record holds.
struct GameFolder {
    std::string id; ///< The name of the instance's folder.
    fs::path dir;
};

Result<GameFolder> instance_game_dir(AppState& app, std::string_view id);

/// The same for a change of files that the game writes too: refused with the reason `gameRunning` while it runs.
Result<GameFolder> idle_game_dir(AppState& app, std::string_view id);

} // namespace q7::app
