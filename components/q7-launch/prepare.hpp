#pragma once

#include "q7-auth/identity.hpp"
#include "q7-java/java_context.hpp"
#include "q7-launch/game_process.hpp"
#include "q7-launch/quick_play.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-meta/version_json.hpp"
#include "q7-model/instance.hpp"
#include "q7-store/index.hpp"

namespace q7::launch {

/// What a preparation works with. It borrows for the length of one call.
struct LaunchContext {
    const meta::MetaClient& meta;
    const java::JavaContext& java;
    store::FileIndex& index;
    ProgressReporter progress{};
};

struct LaunchRequest {
    /// With the player's default heap size filled in, if it has none of its own.
    Instance instance;
    /// The game version, or the profile of the instance's loader.
    std::string version_id;
    auth::PlayerIdentity identity{};
    std::optional<QuickPlay> quick_play{};
};

struct PreparedLaunch {
    /// For `spawn_game_process`. The caller may still add to the arguments.
    GameStart start;
    /// Merged with its ancestors.
    meta::VersionJson version;
    java::InstalledJava java;
};

/// Refuses a data folder whose path no Java class path can hold.
Result<void> check_data_folder(const DataPaths& paths);

/// Does all that comes before the start of the game: installs the version and its Java as far as they are missing,
/// lays out the game folder and the natives, and builds the command line. For an instance that has been played before
/// this is cheap and needs no network.
Result<PreparedLaunch> prepare_launch(const LaunchContext& context, const LaunchRequest& request);

} // namespace q7::launch
