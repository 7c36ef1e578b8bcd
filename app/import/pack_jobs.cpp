/*
 * Three ways in, a local file, a Modrinth project and a CurseForge project, lead to two
 * installers, one for each pack format. Each entry point gives spawn_pack_job a body, and the task
 * builds the context that the installers work with. The two that download first fetch the archive
 * into a scratch folder, then run the same installer as a local file does. A body may run after
 * its entry point has returned, so it owns copies of its arguments and shares only the AppState,
 * which must outlive the job.
 */
#include "app/import/pack_jobs.hpp"

#include "app/content/catalogs.hpp"
#include "app/content/manual_downloads.hpp"
#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "app/core/notes.hpp"
#include "app/core/settings.hpp"
#include "app/play/install_job.hpp"
#include "q7-base/text.hpp"
#include "q7-os/tree.hpp"
#include "q7-pack/modpack/cf_manifest.hpp"
#include "q7-pack/modpack/download.hpp"
#include "q7-pack/modpack/install.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

using pack::PackContext;
using PackJob = std::function<Result<Notes>(const PackContext&)>;

Result<JobId> spawn_pack_job(AppState& app, TaskKind kind, std::string_view title, PackJob body)
{
    // A title may come from a file name, which need not be valid UTF-8.
    return app.jobs().spawn_task(
        {.kind = kind, .title = text::to_valid_utf8(title)}, [&app, body = std::move(body)](const Job& job) {
            // The new instance's, which the player sees listed, and busy, as soon as it is made.
            std::optional<Jobs::Hold> held;
            // The callbacks refer to locals of this call, so the body must not keep the context
            // after it returns.
            return body({install_context(app, job.progress),
                         [&](Instance& instance) { return install_game(app, instance, job.progress); },
                         [&](const std::string& id) -> Result<void> {
                             // A failed hold returns here, before the task is tied to the
                             // instance. One that succeeds stays in `held` until the body has
                             // ended, so the instance is held for the rest of the install, however
                             // that ends.
                             held.emplace(TRY(app.jobs().hold(id)));
                             app.jobs().set_task_instance(job.id, id);
                             return {};
                         }});
        });
}

Result<Notes> install_mrpack_file(AppState& app, const PackContext& context, const fs::path& file)
{
    const auto installed = TRY(pack::install_mrpack(context, file));
    // A failed install has returned by now, and so leaves the player's selection alone.
    TRY(app.settings().select_instance(installed.instance_id));
    return with_warnings({"instance:" + installed.instance_id}, installed.warnings);
}

Result<Notes> install_cf_pack_zip(AppState& app, const PackContext& context, const fs::path& file,
                                  std::string_view name = {})
{
    const auto installed = TRY(pack::install_cf_pack_contents(context, file, name));
    TRY(app.settings().select_instance(installed.instance_id));
    // Origins with 12 entries from CurseForge, 3 from Modrinth and none from the third source give
    // the note `cfpack:12/3/0`.
    const auto from = [&](ContentSource source) { return std::ranges::count(installed.origins, source); };
    Notes notes{"instance:" + installed.instance_id,
                fmt::format("cfpack:{}/{}/{}", from(ContentSource::curse_forge), from(ContentSource::modrinth),
                            from(ContentSource::hubkvn))};
    if (!installed.manual.empty()) {
        // Kept under the instance's id, which is also how delete_instance drops it. The note
        // carries only the number of files.
        set_cf_manual_pending(app, installed.instance_id, installed.manual);
        notes.push_back(fmt::format("cfmanual:{}", installed.manual.size()));
    }
    return with_warnings(std::move(notes), installed.warnings);
}

/// Each job has its own, so that two installs of one pack do not delete each other's file.
Result<os::ScratchDir> download_folder(const AppState& app)
{
    return os::ScratchDir::create(app.paths().tmp_dir() / "packs", "pack-");
}

// `extension` is given with its dot. Case does not matter, so `Pack.MRPACK` is an `.mrpack`.
bool has_extension(const fs::path& file, std::string_view extension)
{
    return text::equals_ignore_case(file.extension().native(), extension);
}

} // namespace

bool is_mrpack_name(const fs::path& file)
{
    return has_extension(file, ".mrpack");
}

Result<JobId> import_modpack_file(AppState& app, const fs::path& file)
{
    const bool is_mrpack = is_mrpack_name(file);
    // The order matters: a folder named like a pack is refused first, an `.mrpack` is accepted by
    // its name alone, and only a `.zip` is looked into. A broken `.mrpack` therefore fails later,
    // in its job.
    if (!os::is_file(file) || !(is_mrpack || (has_extension(file, ".zip") && pack::detect_pack_zip(file)))) {
        return ErrorInfo(ErrorCode::unsupported, "only .mrpack files or CurseForge modpack .zip files can be imported")
            .with_detail("reason", "notMrpack")
            .with_detail("path", file);
    }
    return spawn_pack_job(app, TaskKind::import, file.stem().native(), [=, &app](const PackContext& context) {
        return is_mrpack ? install_mrpack_file(app, context, file) : install_cf_pack_zip(app, context, file);
    });
}

Result<JobId> start_modpack_install_job(AppState& app, const std::string& project,
                                        const std::optional<std::string>& version, const std::string& title)
{
    return spawn_pack_job(app, TaskKind::modpack, title, [=, &app](const PackContext& context) -> Result<Notes> {
        // The archive lies in this folder, so it must live until the install returns. Its
        // destructor then deletes both, also after a failed download.
        const auto folder = TRY(download_folder(app));
        const auto archive = TRY(pack::download_modrinth_pack(context, project, version, folder.path()));
        return install_mrpack_file(app, context, archive);
    });
}

Result<JobId> spawn_cf_modpack_install(AppState& app, std::uint32_t project, std::optional<std::uint32_t> file,
                                       const std::string& title)
{
    return spawn_pack_job(app, TaskKind::modpack, title, [=, &app](const PackContext& context) -> Result<Notes> {
        const auto folder = TRY(download_folder(app));
        const auto archive = TRY(pack::download_cf_pack(context, project, file, folder.path()));
        // Unlike a local file, a download passes its title on as the instance's name.
        return install_cf_pack_zip(app, context, archive, title);
    });
}

} // namespace q7::app
