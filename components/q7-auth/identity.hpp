#pragma once

// The name and UUID under which a player enters the game.

#include "q7-base/enum.hpp"
#include "q7-base/error.hpp"

namespace q7::auth {

enum class AccountKind { guest, q7_id };
Q7_ENUM(AccountKind, guest, q7_id);

struct PlayerIdentity {
    AccountKind kind = AccountKind::guest;
    std::string nick;
    std::string uuid;
};

/// The player's values for the game's command line.
struct LaunchAuth {
    std::string player_name;
    std::string uuid; ///< Without dashes.
    std::string access_token = "0";
    std::string user_type;
    std::string xuid = "0";
};

/// Accepts 3 to 16 ASCII letters, digits and underscores. The refusal has the detail `nick`, and no `reason`.
Result<void> check_nickname(std::string_view nick);

/// The UUID that a game server in offline mode gives this name: lower case, with dashes.
std::string offline_uuid(std::string_view name);

/// Lower case, grouped 8-4-4-4-12. A text without exactly 32 hexadecimal digits stays as it is.
std::string dashed_uuid(std::string_view uuid);
std::string uuid_undashed(std::string_view uuid);

/// Refuses a KVN ID whose game profile is not known yet, with the reason `noProfileName` or `noProfile`.
Result<LaunchAuth> check_game_profile(const PlayerIdentity& identity);

} // namespace q7::auth
