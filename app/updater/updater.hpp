#pragma once

// The launcher's own updates: whether a newer build is offered to this installation, and putting it in place.

#include "app/core/event.hpp"
#include "q7-base/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace q7::app {

class AppState;
class Commands;

/// The public key that updates must be signed with; this build has none unless its entry point sets one.
void set_update_key(std::string key);

/// `install-id` of the data folder: 32 hexadecimal digits, made anew when the file has none. Also sent with reports.
std::string install_id(const fs::path& home);

/// 0 to 99: where this installation stands in a staged roll-out.
std::uint32_t rollout_bucket(std::string_view install_id);

/// Whether `version` comes after `current`: numbers compared piece by piece, a pre-release before its release.
bool is_newer_version(std::string_view version, std::string_view current);

/// The release manifests of `channel`, in order, with what an endpoint asks of this build filled in: "{{target}}" is
/// "linux", "{{arch}}" the processor ("x86_64"), "{{current_version}}" this version and "{{bundle_type}}"
/// "executable", for the package is the executable itself.
std::vector<std::string> update_endpoints(std::string_view channel);

struct UpdateStatus {
    std::string state;
    std::string current;
    std::optional<std::string> latest;
    std::string channel;
    std::optional<std::uint32_t> rollout;
    std::uint32_t bucket = 0;
    std::optional<std::string> notes;
    std::optional<std::string> error;
    std::string endpoint;
};
Q7_RECORD(UpdateStatus, state, current, latest, channel, rollout, bucket, notes, error, endpoint);

inline constexpr Event<UpdateStatus> app_update_event{"q7-app-update"};

/// Asks the update service once, and keeps what it offers.
UpdateStatus run_update_check(AppState& app);

void register_updater_commands(Commands& commands);
/// Takes away the package that a launcher killed in the middle of its download left beside the executable, and a few
/// seconds after the start checks once, unless the player has turned that off.
void start_updater(AppState& app);

} // namespace q7::app
