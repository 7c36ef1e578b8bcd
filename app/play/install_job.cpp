/*
 * Installs what an instance needs, either the plain game version or a loader's profile, and writes
 * the outcome into the instance's record. `install_game` works on a record in memory;
 * `ensure_instance_installed` loads one, installs for it and merges the result into the saved
 * record; `start_install_job` wraps that in a job.
 */
#include "app/play/install_job.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "app/play/game_services.hpp"
#include "q7-loader/install.hpp"
#include "q7-meta/install.hpp"
#include "q7-model/slug.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {

Result<meta::VersionInstall> install_game_version(AppState& app, std::string_view version_id,
                                                  const meta::InstallOptions& options)
{
    // The names refer to the app's shared services; nothing is copied.
    auto& [meta, java] = app.part<GameServices>();
    TRY(check_known_arch(java.host()));
    return meta::install_version(meta, app.file_index(), meta::platform_of(java.host()), version_id, options);
}

Result<void> install_game(AppState& app, Instance& instance, const ProgressReporter& progress)
{
    // A vanilla record is left as it was, since there is no loader version or profile to note.
    if (instance.loader.loader == LoaderKind::vanilla) {
        TRY(install_game_version(app, instance.mc, {progress}));
        return {};
    }
    auto& [meta, java] = app.part<GameServices>();
    TRY(check_known_arch(java.host()));
    const auto loader =
        TRY(loader::install_loader({meta, app.file_index(), java, progress}, instance.mc, instance.loader));
    // Noted after the install has succeeded, so a failure leaves the caller's record unchanged.
    instance.loader.version = loader.loader_version;
    instance.loader_profile_id = loader.version_id;
    return {};
}

Result<Instance> ensure_instance_installed(AppState& app, std::string_view id, const ProgressReporter& progress)
{
    const auto instance = TRY(app.instances().load(id));
    // `instance` stays as it was loaded, to tell later whether the player changed the choice
    // during the install; `installed` takes the result.
    auto installed = instance;
    TRY(install_game(app, installed, progress));
    if (instance.loader.loader == LoaderKind::vanilla) {
        return installed;
    }
    // If the install began for game version A and the record says B by now, nothing is merged, and
    // the caller gets the record with B.
    return app.instances().update(id, [&](Instance& current) -> Result<void> {
        // The player may have chosen another version meanwhile, which this profile would then hide.
        if (current.mc == instance.mc && current.loader == instance.loader) {
            current.loader = installed.loader;
            current.loader_profile_id = installed.loader_profile_id;
        }
        return {};
    });
}

Result<JobId> start_install_job(AppState& app, const std::string& id)
{
    return app.jobs().spawn_task({TaskKind::install, slugify(id), app.instances().name_or_id(id)},
                                 [&app, id](const Job& job) -> Result<Notes> {
                                     TRY(ensure_instance_installed(app, id, job.progress));
                                     return Notes();
                                 });
}

} // namespace q7::app
