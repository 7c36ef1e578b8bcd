#pragma once

#include "app/accounts/player.hpp"
#include "app/core/jobs.hpp"
#include "q7-launch/game_process.hpp"
#include "q7-skin/ygg_server.hpp"

#include <memory>

namespace q7::app {

class AppState;

/// Points the game at whoever keeps the player's skin. A guest who wears something gets a skin server of their own for
/// the length of the game, which is returned to be stopped after it; a KVN ID with a game session gets the service.
/// Whatever fails, the game starts as it would have, with a line in its log and the note skinFailed.
std::unique_ptr<skin::SkinServer> dress_game(AppState& app, const Job& job, const Player& player,
                                             launch::GameStart& start, std::string_view main_class, Notes& notes);

} // namespace q7::app
