/*
 * Installs content into an instance as background jobs and turns the outcome into notes for the
 * front end. The public functions hand `spawn_install` the actual step, which runs in the job and
 * may be followed by adding Iris. A merged install holds the ids of one project in several
 * catalogs; its job tries them in the order that `order_of_sources` gives, until one works or an
 * error rules out going on.
 */
#include "app/content/install_jobs.hpp"

#include "app/content/catalogs.hpp"
#include "app/content/manual_downloads.hpp"
#include "app/content/search/hit.hpp"
#include "app/core/app_state.hpp"
#include "app/core/notes.hpp"
#include "q7-base/log.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/install.hpp"
#include "q7-content/install/outcome.hpp"
#include "q7-content/lists.hpp"

namespace q7::app {
namespace {

using namespace content;

constexpr std::string_view iris = "iris";
constexpr std::array loaders_with_iris{LoaderKind::fabric, LoaderKind::quilt, LoaderKind::neoforge};

/// Refusals with the code `http` that concern only one catalog.
constexpr std::array<std::string_view, 2> rate_limit_reasons{"cfRateLimited", "hubRateLimited"};

// These failures concern one catalog or the way to it, so another may still succeed. Any other
// error ends the merged install at once.
bool allows_fallback(const ErrorInfo& error)
{
    return error.code == ErrorCode::network || error.code == ErrorCode::offline || error.code == ErrorCode::not_found ||
           contains(rate_limit_reasons, error.reason());
}

bool needs_iris(const InstallContext& context, const Instance& instance)
{
    // The loader is tested first, so that the inventory of the game directory is taken only where
    // Iris could be added.
    return contains(loaders_with_iris, instance.loader.loader) &&
           std::ranges::none_of(take_inventory(context.instances.game_dir(instance.id), instance, *context.jars),
                                [](const PresentContent& item) { return item.goes_by(iris); });
}

// The hub comes first, and a failure of any kind there, from lookup to install, moves on to
// Modrinth. If both fail, the error returned is the one from Modrinth.
Result<InstallOutcome> install_iris(const InstallContext& context, const Instance& instance)
{
    const auto resolved = hub_resolve(context.catalogs.hub, iris, instance.mc, instance.loader.loader);
    if (resolved && *resolved) {
        if (auto outcome = install_hub_entry(context, instance.id, (*resolved)->project.id)) {
            return outcome;
        }
    }
    return install_project_version(context, instance.id, iris);
}

// Gives notes and no error, because the content that was asked for is already installed by then: a
// failed Iris must not turn the whole job into a failure.
Notes ensure_iris(const InstallContext& context, std::string_view instance_id)
{
    const auto instance = context.instances.load(instance_id);
    if (!instance || !needs_iris(context, *instance)) {
        return {};
    }
    const auto installed = install_iris(context, *instance);
    if (installed) {
        return {"warn:irisAdded"};
    }
    const auto& error = installed.error();
    log::line("[q7] Iris không cài được: {}", error.message);
    // A code, which the front end words, with why it failed.
    return {"warn:" + warning("irisFailed", {{"reason", error.reason()}, {"message", error.message}})};
}

using Install = std::function<Result<Notes>(const InstallContext&)>;

Result<JobId> spawn_install(AppState& app, const std::string& instance, const std::string& title,
                            std::optional<bool> with_iris, const Install& install)
{
    // The texts are copied into the job, which may run on after this call has returned. The app
    // state is held by reference and has to outlive it.
    return app.jobs().spawn_task({TaskKind::content, instance, title}, [=, &app](const Job& job) -> Result<Notes> {
        const auto context = install_context(app, job.progress);
        auto notes = TRY(install(context));
        // Comes after the install, so that an Iris it brought along is found in the inventory and
        // not added again.
        if (with_iris.value_or(false)) {
            append(notes, ensure_iris(context, instance));
        }
        return notes;
    });
}

/// One project in up to three catalogs.
struct MergedInstall {
    std::string instance;
    AltIds ids;
    std::optional<std::uint32_t> cf_file;
};

bool cf_forbids_other_apps(const CfClient& client, std::uint32_t id)
{
    // A lookup that fails counts as no ban, which leaves CurseForge in first place.
    const auto project = cf_mod(client, id);
    return project && project->allow_mod_distribution == false;
}

std::vector<HitSource> order_of_sources(const CfClient& curseforge, const AltIds& ids)
{
    std::vector<HitSource> order;
    if (ids.mr) {
        order.push_back(HitSource::modrinth);
    }
    if (ids.hub) {
        order.push_back(HitSource::hubkvn);
    }
    if (ids.cf) {
        // The lookup asks CurseForge, so it is skipped when there is no other source to put first.
        // With all three ids the order is CurseForge, Modrinth, hub; if CurseForge forbids other
        // apps, it is Modrinth, hub, CurseForge.
        const bool last = !order.empty() && cf_forbids_other_apps(curseforge, *ids.cf);
        if (last) {
            log::line("[q7] cài gộp: CurseForge {} tắt phát hành bên thứ ba — thử Modrinth / Korvane trước", *ids.cf);
        }
        order.insert(last ? order.end() : order.begin(), HitSource::curseforge);
    }
    return order;
}

Result<InstallOutcome> install_from(const InstallContext& context, const MergedInstall& wanted, HitSource source)
{
    // The ids are read without a test, because `order_of_sources` lists a source only if its id is
    // set.
    switch (source) {
    case HitSource::curseforge:
        return install_cf_project(context, wanted.instance, *wanted.ids.cf, wanted.cf_file);
    case HitSource::modrinth:
        return install_project_version(context, wanted.instance, *wanted.ids.mr);
    default:
        return install_hub_entry(context, wanted.instance, *wanted.ids.hub);
    }
}

Notes install_result_notes(AppState& app, const std::string& instance, HitSource source, const InstallOutcome& outcome)
{
    Notes notes{fmt::format("src:{}", enum_name(source))};
    append(notes, install_notes(outcome));
    // Files left for the player to download do not make the install fail. They are stored for the
    // instance, and two of them give the note "cfmanual:2".
    if (!outcome.manual.empty()) {
        set_cf_manual_pending(app, instance, outcome.manual);
        notes.push_back(fmt::format("cfmanual:{}", outcome.manual.size()));
    }
    return notes;
}

Result<Notes> merged_install_job(AppState& app, const InstallContext& context, const MergedInstall& wanted)
{
    // A missing instance has to end the job here. Met inside the loop, its error could pass for a
    // project that the catalog lacks, and the next source would be tried in vain.
    TRY(context.instances.load(wanted.instance));
    Notes warnings;
    // Returned as it stands when no source was tried, as when CurseForge is the only one and is
    // disabled.
    ErrorInfo last_error(ErrorCode::not_found, "no source could install this");
    for (const auto source : order_of_sources(context.catalogs.curseforge, wanted.ids)) {
        if (source == HitSource::curseforge && cf_disabled_reason(context.catalogs.curseforge)) {
            warnings.emplace_back("warn:cfFallback");
            continue;
        }
        const auto outcome = install_from(context, wanted, source);
        if (outcome) {
            auto notes = install_result_notes(app, wanted.instance, source, *outcome);
            append(notes, warnings);
            return notes;
        }
        last_error = outcome.error();
        if (!allows_fallback(last_error)) {
            break;
        }
        if (source == HitSource::curseforge) {
            log::line("[q7] cài gộp: CurseForge {} không được ({}) — thử nguồn kế", *wanted.ids.cf, last_error.message);
        }
    }
    return last_error;
}

} // namespace

Result<JobId> install_content(AppState& app, const std::string& instance, const std::string& project,
                              const std::optional<std::string>& version, const std::string& title)
{
    return spawn_install(app, instance, title, false, [=](const InstallContext& context) -> Result<Notes> {
        return install_notes(TRY(install_project_version(context, instance, project, version)));
    });
}

Result<JobId> install_hub(AppState& app, const std::string& instance, const std::string& id,
                          const std::optional<std::string>& md5, const std::string& title,
                          std::optional<bool> with_iris)
{
    // Checked before the job starts, so that a refused id comes back to the caller at once and not
    // as a failed job.
    TRY(check_hub_id(id));
    return spawn_install(app, instance, title, with_iris, [=](const InstallContext& context) -> Result<Notes> {
        return install_notes(TRY(install_hub_entry(context, instance, id, md5)));
    });
}

Result<JobId> install_merged(AppState& app, const std::string& instance, const std::string& title,
                             std::optional<std::uint32_t> cf, const std::optional<std::string>& mr,
                             const std::optional<std::string>& hub, std::optional<std::uint32_t> file,
                             std::optional<bool> with_iris)
{
    // Past these checks at least one id is set, so the job has a source to consider.
    if (hub) {
        TRY(check_hub_id(*hub));
    } else if (!cf && !mr) {
        return ErrorInfo(ErrorCode::other, "nothing to install");
    }
    const MergedInstall wanted{.instance = instance, .ids = {cf, mr, hub}, .cf_file = file};
    return spawn_install(app, instance, title, with_iris, [&app, wanted](const InstallContext& context) {
        return merged_install_job(app, context, wanted);
    });
}

Notes install_notes(const InstallOutcome& outcome)
{
    Notes notes;
    // Without dependencies the note is left out, rather than given as "deps:0".
    if (const auto dependencies = std::ranges::count_if(outcome.files, &InstalledFile::dependency); dependencies > 0) {
        notes.push_back(fmt::format("deps:{}", dependencies));
    }
    return with_warnings(std::move(notes), outcome.notes);
}

} // namespace q7::app
