/*
 * Turns an instance id into a launch request, and a request into a start that is ready to spawn.
 * Between the two calls the caller adds the player's identity and quick play to the request.
 */
#include "app/play/preparation.hpp"

#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/play/game_services.hpp"
#include "app/play/install_job.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-loader/install.hpp"

namespace q7::app {

Result<launch::LaunchRequest> install_for_launch(AppState& app, std::string_view id, const ProgressReporter& progress)
{
    TRY(launch::check_data_folder(app.paths()));
    auto instance = TRY(ensure_instance_installed(app, id, progress));
    // Filled in on this copy and not saved here, so an instance without its own value follows the
    // default at the next start.
    if (!instance.memory_mb) {
        instance.memory_mb = app.settings().current().default_memory_mb;
    }
    // Worked out before `instance` is moved into the request.
    auto version_id = TRY(loader::launch_version_id(app.paths(), instance));
    return launch::LaunchRequest{std::move(instance), std::move(version_id)};
}

Result<launch::PreparedLaunch> prepare_launch(AppState& app, const launch::LaunchRequest& request,
                                              const ProgressReporter& progress)
{
    if (!request.instance.shared.empty()) {
        // A failed link does not stop the start; the player's progress shows a notice instead.
        if (const auto linked = link_shared_folders(app, request.instance); !linked) {
            progress.notice("shared folders not synced: " + linked.error().message);
        }
    }
    const auto& services = app.part<GameServices>();
    return launch::prepare_launch({services.meta, services.java, app.file_index(), progress}, request);
}

} // namespace q7::app
