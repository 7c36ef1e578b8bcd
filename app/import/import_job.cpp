/*
 * Imports one choice of a scanned source as a job. start_import_job settles the title and whether
 * files may be moved, then gives the source to the job. There import_instance_job makes the
 * instance, drops the unpacked archive, selects the instance and installs its game.
 */
#include "app/import/import_job.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/notes.hpp"
#include "app/core/settings.hpp"
#include "app/play/install_job.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

Result<Notes> import_instance_job(AppState& app, const Job& job, ImportSource source,
                                  const pack::ImportRequest& request)
{
    const auto imported = TRY(pack::import_instance(install_context(app, job.progress), *source.scan, request));
    // The unpacked tree is no longer needed once the instance is made, so its space is released
    // before the game's downloads begin.
    source.tmp.reset();
    // Selecting comes before the install, so the new instance stays selected even if the install
    // fails.
    TRY(app.settings().select_instance(imported.instance_id));
    TRY(ensure_instance_installed(app, imported.instance_id, job.progress));
    return with_warnings({"instance:" + imported.instance_id, fmt::format("mods:{}", imported.mods),
                          fmt::format("worlds:{}", imported.worlds)},
                         imported.warnings);
}

} // namespace

Result<JobId> start_import_job(AppState& app, ImportSource source, pack::ImportRequest request)
{
    // The source must already hold a scan, as it is dereferenced here and in the job. A key that
    // matches no choice serves as the title itself.
    const auto* choice = source.scan->find_choice(request.key);
    const auto title = choice ? choice->label : request.key;
    // Files from an unpacked archive can be moved, as that copy is discarded anyway. A folder the
    // player picked has no scratch directory, so its files stay where they are.
    request.move_files = source.tmp != nullptr;
    return app.jobs().spawn_task(
        {.kind = TaskKind::importdir, .title = title},
        [&app, source = std::move(source), request = std::move(request)](const Job& job) mutable {
            return import_instance_job(app, job, std::move(source), request);
        });
}

} // namespace q7::app
