#pragma once

#include "app/core/jobs.hpp"
#include "q7-auth/q7id/records.hpp"

namespace q7::app {

/// A note of a launch that the player should see at once, not when the game has ended.
inline constexpr Event<std::string> note_event{"q7-note"};

/// Who a launch plays as.
struct Player {
    auth::PlayerIdentity identity;
    /// Only for a KVN ID that the service has just confirmed.
    std::optional<auth::LaunchSession> session;
    /// What the launcher said about it, for the game's log file.
    std::vector<std::string> launcher_lines{};
};

/// For a KVN ID, asks the service for a game session. When none comes within `patience`, the game is played offline
/// under the account's stored name: the log, `notes` and `note_event` say so. Only a quit makes it fail.
Result<Player> identify_player(AppState& app, const auth::Entry& account, const Job& job, Notes& notes,
                               Duration patience = 25s);

} // namespace q7::app
