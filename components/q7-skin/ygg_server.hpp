#pragma once

// A small server for one guest's game, in the style of the game's own account and session services, so that the game
// shows the guest's skin and cape. It knows one profile and refuses every login: the launcher has chosen the player.

#include "q7-base/error.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/record.hpp"
#include "q7-base/time.hpp"
#include "q7-base/units.hpp"
#include "q7-skin/ygg_http.hpp"
#include "q7-skin/ygg_key.hpp"
#include "q7-skin/ygg_log.hpp"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace q7::skin {

struct ServedTexture {
    std::string hash;
    std::string png;
    bool slim = false;
};

/// Who the game plays as, and what they wear.
struct ServedProfile {
    std::string name;
    std::string uuid; ///< With or without dashes.
    std::optional<ServedTexture> skin;
    std::optional<ServedTexture> cape;
};

/// What every connection of one server shares. Read-only once the server runs, but for the join and the log.
struct YggState {
    std::string name;
    std::string id; ///< Undashed and lower case.
    std::optional<ServedTexture> skin;
    std::optional<ServedTexture> cape;
    std::string access_token;
    SigningKey key;
    std::string public_key_pem;
    std::string public_key_der_b64;
    std::string base_url;
    std::string launcher_version;

    struct Join {
        std::string server_id;
        Clock::time_point at;
    };
    Guarded<std::optional<Join>> join;
    SkinServerLog log;

    json::Value metadata() const;
    json::Value profile(bool signed_form) const;
};

/// The metadata document, compact and in Base64, for the agent to start from.
std::string prefetched_metadata(const YggState& state);

std::string uuid_undashed(std::string_view uuid);

/// One answer; pure but for the join it records.
YggResponse route_ygg_request(const YggRequest& request, YggState& state);

/// How many connections one server serves at once; one more is hung up on unread, so that a program on this machine
/// cannot exhaust the launcher while the game runs. The game's agent asks a handful at a time.
inline constexpr std::size_t most_open_connections = 32;

/// The server, on a port of 127.0.0.1 that the system chooses, from `start` until `stop` or its end.
class SkinServer {
public:
    static Result<std::unique_ptr<SkinServer>> start(ServedProfile profile, SigningKey key, fs::path log_file,
                                                     std::string launcher_version);
    ~SkinServer();
    SkinServer(const SkinServer&) = delete;
    SkinServer& operator=(const SkinServer&) = delete;

    const YggState& state() const { return *state_; }
    /// Closes the port. Connections that are still open go on to their end, within their time, also after the server's.
    void stop();

private:
    explicit SkinServer(std::shared_ptr<YggState> state) : state_(std::move(state)) {}

    std::shared_ptr<YggState> state_;
    std::jthread accepting_;
};

} // namespace q7::skin
