#pragma once

// The instances' server lists, kept in step with the common one where they share it.

#include "q7-model/instance.hpp"
#include "q7-store/shared/folders.hpp"
#include "q7-world/servers.hpp"

#include <functional>

namespace q7::app {

class AppState;

Result<std::vector<world::ServerEntry>> read_servers(AppState& app, const Instance& instance);

/// The shared folders' copies before and after a game run. Only the game changes the server list meanwhile; the list
/// it found is noted by the first, so that the second carries back only a list that the game changed.
Result<store::SharedChange> link_shared_folders(AppState& app, const Instance& instance);
Result<store::SharedChange> sync_shared_folders_back(AppState& app, const Instance& instance);

/// Lets `change` work on the list in the game folder that it is given. Refused while the instance's game runs.
Result<void> change_servers(AppState& app, std::string_view id,
                            const std::function<Result<void>(const fs::path&)>& change);

} // namespace q7::app
