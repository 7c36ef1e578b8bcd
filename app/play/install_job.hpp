#pragma once

#include "q7-meta/install.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/progress.hpp"

namespace q7::app {

class AppState;

/// Installs a game version or a loader's profile, as a start of the game would. Like all that installs for a game, it
/// fetches nothing on a processor that the launcher does not know.
Result<meta::VersionInstall> install_game_version(AppState& app, std::string_view version_id,
                                                  const meta::InstallOptions& options);

/// Installs the game version and loader of a record that need not be saved, and notes the installed loader in it.
/// On a processor that the launcher does not know it fetches nothing, Forge's Java included, for all of it would be
/// for a guess.
Result<void> install_game(AppState& app, Instance& instance, const ProgressReporter& progress);

/// Installs what the instance's game version and loader lack, and gives its record, which then names the loader
/// version that was installed. The first step of every job that is about to run an instance.
Result<Instance> ensure_instance_installed(AppState& app, std::string_view id, const ProgressReporter& progress);

/// The same as an exclusive job of its own.
Result<JobId> start_install_job(AppState& app, const std::string& id);

} // namespace q7::app
