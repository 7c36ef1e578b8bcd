#pragma once

#include "app/core/jobs.hpp"
#include "q7-auth/identity.hpp"
#include "q7-launch/game_process.hpp"
#include "q7-skin/ygg_server.hpp"

#include <memory>

namespace q7::app {

class AppState;

/// Dresses a guest's game in what the wardrobe has worn: starts a skin server for it and points the game at it
/// through the agent. Whatever fails, the game starts as it would have, with a line in its log and the note
/// skinFailed. Nothing when the player is no guest or wears nothing; else the server, to be stopped after the game.
std::unique_ptr<skin::SkinServer> dress_guest_game(AppState& app, const auth::PlayerIdentity& player,
                                                   launch::GameStart& start, std::string_view main_class, Notes& notes);

} // namespace q7::app
