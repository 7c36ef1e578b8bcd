#pragma once

// What the KVN ID service answers.

#include "q7-auth/accounts.hpp"

namespace q7::auth {

/// A skin or a cape.
struct Texture {
    std::string hash;
    std::string url;
    std::optional<std::string> model;
};
Q7_RECORD(Texture, hash, url, (model, omit_absent));

/// A user's game profile.
struct Profile {
    std::string uuid;
    std::string name;
    std::string model = "classic";
    std::optional<Texture> skin;
    std::optional<Texture> cape;
    std::optional<std::int64_t> name_changed;
    std::int64_t can_rename_at = 0;
};
Q7_RECORD(Profile, uuid, name, (model, defaulted), skin, cape, (name_changed, alias("name_changed")),
          (can_rename_at, defaulted, alias("can_rename_at")));

/// The answer to a sign-in or a refresh. It is never stored, logged or sent to the front end as it is.
struct TokenResponse {
    std::string refresh_token;
    std::string access;
    /// Seconds.
    std::uint64_t expires_in = 900;
    Uid uid = 0;
    std::string slug;
    std::string display_name;
    std::string avatar;
};

/// What the game needs to play online as a KVN ID.
struct LaunchSession {
    std::string access_token;
    std::string uuid; ///< Without dashes.
    std::string name;
    /// The service's description of itself for the game's authentication agent, exactly as received: a JSON object
    /// with the text "signaturePublickey".
    std::string metadata;
};

} // namespace q7::auth
