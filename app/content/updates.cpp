/*
 * Finds newer versions of an instance's installed content in three catalogs, and either reports
 * them as offers or installs them. Both ways load the instance and share one lookup, whose results
 * are keyed by the SHA-1 of the installed file. Reporting merges the three maps into one.
 * Installing runs as a job that first drops the files that were not selected, then applies the
 * Modrinth updates as one batch and the rest file by file.
 */
#include "app/content/updates.hpp"

#include "app/content/catalogs.hpp"
#include "app/content/manual_downloads.hpp"
#include "app/core/app_state.hpp"
#include "q7-base/log.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/install/updates.hpp"
#include "q7-content/lists.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

using namespace content;

struct Updates {
    MrVersionsByHash modrinth;
    std::map<std::string, CfFile> curseforge;
    HubVersionsByHash hub;
};

Result<Updates> find_updates(const Catalogs& catalogs, const Instance& instance)
{
    Updates updates;
    // Held apart from `updates` so that its error outlasts the parallel lookups and can be
    // returned below. Each lambda writes a variable of its own, so they need no lock.
    Result<MrVersionsByHash> modrinth;
    run_together({
        [&] { modrinth = check_modrinth_updates(catalogs.modrinth, instance); },
        [&] { updates.curseforge = check_cf_updates(catalogs.curseforge, instance).value_or(updates.curseforge); },
        [&] { updates.hub = check_hub_updates(catalogs.hub, instance).value_or(updates.hub); },
    });
    updates.modrinth = TRY(std::move(modrinth));
    return updates;
}

std::string display_name(const CfFile& file)
{
    return file.display_name.empty() ? file.file_name : file.display_name;
}

Result<Notes> content_update_job(AppState& app, const Job& job, const std::string& id,
                                 const std::optional<std::vector<std::string>>& selection)
{
    const auto context = install_context(app, job.progress);
    auto selected = TRY(app.instances().load(id));
    // Without a selection nothing is dropped; with an empty one everything is, so nothing is
    // updated. Of files a, b and c, the selection {b} leaves b.
    std::erase_if(selected.content, [&](const auto& entry) { return selection && !contains(*selection, entry.sha1); });
    const auto updates = TRY(find_updates(context.catalogs, selected));

    // A failure here ends the job before any file of the other two catalogs is replaced.
    auto updated = TRY(apply_modrinth_updates(context, selected, updates.modrinth)).files.size();
    Notes notes;
    // Turns one outcome into the count and the notes. A failure becomes a note and returns, so the
    // loops below go on with the next file.
    const auto account_for = [&](std::string_view name, const Result<InstallOutcome>& outcome) {
        if (!outcome) {
            const auto& error = outcome.error();
            log::line("[q7] {}: {} was not updated: {}", id, name, error.message);
            notes.push_back("warn:" + warning("updateFailed",
                                              {{"mod", name}, {"reason", error.reason()}, {"message", error.message}}));
            return;
        }
        // Dependencies that came along are not counted: an outcome of one mod and two dependencies
        // adds 1.
        updated += std::ranges::count(outcome->files, false, &InstalledFile::dependency);
        if (!outcome->manual.empty()) {
            notes.push_back(fmt::format("cfmanual:{}", set_cf_manual_pending(app, id, outcome->manual)));
        }
    };
    const InstallOptions as_update{.mode = InstallMode::update};
    for (const auto& [sha1, file] : updates.curseforge) {
        account_for(display_name(file), install_cf_project(context, id, file.mod_id, file.id, as_update));
    }
    for (const auto& [sha1, file] : updates.hub) {
        account_for(file.name, install_hub_entry(context, id, file.project_id, file.md5, as_update));
    }
    // The total is known only after both loops, yet it comes first among the notes, even when it
    // is 0.
    notes.insert(notes.begin(), fmt::format("updated:{}", updated));
    return notes;
}

} // namespace

Result<std::map<std::string, UpdateVersion>> check_updates(AppState& app, std::string_view id)
{
    const auto instance = TRY(app.instances().load(id));
    const auto updates = TRY(find_updates(catalogs(app), instance));

    // Where catalogs offer an update for the same SHA-1, the later loop overwrites the earlier:
    // CurseForge wins over the hub, and the hub over Modrinth.
    std::map<std::string, UpdateVersion> offers;
    for (const auto& [sha1, version] : updates.modrinth) {
        const auto stability = enum_from<Stability>(version.version_type).value_or(Stability::release);
        offers[sha1] = {version.id, version.version_number, stability};
    }
    for (const auto& [sha1, file] : updates.hub) {
        // The hub's versions are identified by MD5, the same value the job passes on to install
        // one.
        offers[sha1] = {file.md5, file.version_number.empty() ? file.name : file.version_number, Stability::release};
    }
    for (const auto& [sha1, file] : updates.curseforge) {
        offers[sha1] = {std::to_string(file.id), display_name(file), cf_stability(file.release_type)};
    }
    return offers;
}

Result<JobId> update_content(AppState& app, const std::string& id, const std::optional<std::vector<std::string>>& sha1s,
                             const std::string& title)
{
    // The job can outlive this call, so `id` and `sha1s` are captured by copy; only `app` is a
    // reference.
    return app.jobs().spawn_task({TaskKind::update, id, title},
                                 [=, &app](const Job& job) { return content_update_job(app, job, id, sha1s); });
}

} // namespace q7::app
