#pragma once

// Catalog entries that end in a running game: a server to join, a seed to play in a new world.

#include "app/core/jobs.hpp"
#include "q7-content/hub/records.hpp"

namespace q7::app {

class AppState;

/// A text, or an integer as its decimal text, of the entry's `data`.
std::optional<std::string> hub_data_text(const content::HubItem& item, std::string_view key);

struct ServerAddress {
    /// The host, with ":" and the port unless it is 25565.
    std::string address;
    std::string edition;
};
Result<ServerAddress> server_address(const content::HubItem& item);

/// Adds the server to the instance's list, once, and when `join` launches into it. Without an instance a new one of
/// the latest release is made for it.
Result<std::optional<JobId>> hub_server_join(AppState& app, std::string_view id,
                                             const std::optional<std::string>& instance, bool join);
/// Checks the seed and its game version, then a job installs the instance, makes the world and opens it. Without an
/// instance a new one of the seed's version is made.
Result<JobId> seed_play(AppState& app, std::string_view id, const std::optional<std::string>& instance);

/// Whether the Bedrock game is there to take packs and worlds. This launcher's platforms have none.
bool has_bedrock();
/// Would download the entry's Bedrock file and hand it to the Bedrock game; with none, refused as `noBedrock`.
Result<JobId> bedrock_import(AppState& app, std::string_view id, std::string_view title);

} // namespace q7::app
