/*
 * Places a catalog schematic in a folder chosen by its file type and the mods it names, and can
 * install those mods. The plan only reports the file, the folder and what is missing; the drop
 * starts a job that works these out again from a freshly fetched entry. Both use the same helpers
 * for the file, the folder and the needs, so they agree as long as the entry stays the same. The
 * job places the file before it turns to the mods: a failed download ends it, while a failed mod
 * becomes a warning.
 */
#include "app/catalog/schematics.hpp"

#include "app/catalog/kept_files.hpp"
#include "app/content/catalogs.hpp"
#include "app/content/install_jobs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/notes.hpp"
#include "q7-base/text.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/install/install.hpp"
#include "q7-content/install/outcome.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"

#include <algorithm>

namespace q7::app {
namespace {

struct SchematicPlan {
    std::string file;
    std::optional<std::uint64_t> size;
    std::string folder;
    std::vector<std::string> needs;
    std::vector<std::string> missing;
    // False for a vanilla instance, which has no loader for mods. The job makes the same test
    // before it installs the needs.
    bool can_install_needs = false;
};
Q7_RECORD(SchematicPlan, file, size, folder, needs, missing, can_install_needs);

/// The mods that the entry's data names; anything but a list of texts names none.
std::vector<std::string> schematic_needs(const content::HubItem& item)
{
    std::vector<std::string> needs;
    for (const auto& need : item.data["needs"].items()) {
        if (!need.text()) {
            // Names already collected are dropped too: "litematica" followed by a number gives an
            // empty list.
            return {};
        }
        needs.emplace_back(*need.text());
    }
    return needs;
}

// An exact match, case included, so schematic_folder does not take "Litematica" for "litematica".
bool contains(const std::vector<std::string>& list, std::string_view wanted)
{
    return std::ranges::find(list, wanted) != list.end();
}

Result<SchematicPlan> schematic_plan(AppState& app, std::string_view id, std::string_view instance_id)
{
    const auto entry = TRY(content::fetch_hub_project(catalogs(app).hub, id));
    const auto instance = TRY(app.instances().load(instance_id));
    const auto file = TRY(pick_schematic_file(entry));
    const auto needs = schematic_needs(entry.item);
    const auto game_dir = app.instances().game_dir(instance.id);
    SchematicPlan plan{.file = file.name,
                       .size = file.size,
                       .folder = schematic_folder(file.name, needs),
                       .needs = needs,
                       .can_install_needs = instance.loader.loader != LoaderKind::vanilla};
    // Missing mods do not fail the plan; they are listed next to the full set of needs.
    for (const auto& need : needs) {
        if (!instance_has_mod(game_dir, instance, need)) {
            plan.missing.push_back(need);
        }
    }
    return plan;
}

// Adds a warning only when the name had to change. If "house.schem" is there with other bytes, the
// note gives both that name and the one used instead.
std::string free_schematic_name(const fs::path& folder, const std::string& name, std::string_view md5, Notes& notes)
{
    auto placed = free_download_name(folder, name, md5);
    if (placed != name) {
        notes.push_back("warn:" + content::warning("schematicKept", {{"file", name}, {"other", placed}}));
    }
    return placed;
}

Result<void> download_schematic(AppState& app, const Job& job, const content::HubFile& file, const fs::path& game_dir,
                                const RelPath& target)
{
    const auto ticket = TRY(content::fetch_download_ticket(catalogs(app).hub, file.md5));
    // Size and SHA-1 come from the ticket, with the entry's values to fall back on. The MD5 is the
    // entry's, in lower case.
    net::FileSpec spec{.urls = {ticket.url},
                       .path = target,
                       .size = ticket.size ? ticket.size : file.size,
                       .hashes = {.sha1 = ticket.sha1 ? ticket.sha1 : file.sha1, .md5 = text::to_lower(file.md5)}};
    TRY(net::download_files(catalogs(app).http, {std::move(spec)}, game_dir, job.progress));
    return {};
}

/// One need after another; a need that fails is a warning, never the end of the job.
void install_needs(AppState& app, const Job& job, const Instance& instance, const std::vector<std::string>& needs,
                   Notes& notes)
{
    const auto game_dir = app.instances().game_dir(instance.id);
    const auto context = install_context(app, job.progress);
    for (const auto& need : needs) {
        // `instance` was loaded before the loop and does not change in it, so a mod that arrived
        // with an earlier need can be found only through the listing of files.
        if (instance_has_mod(game_dir, instance, need)) {
            continue;
        }
        // The lambda gathers each way out into one Result, so that a failure can be noted and the
        // loop can go on. The catalog is asked first; Modrinth is asked when the catalog has no
        // match and also when its lookup fails.
        auto outcome = [&]() -> Result<content::InstallOutcome> {
            const auto resolved = content::hub_resolve(context.catalogs.hub, need, instance.mc, instance.loader.loader);
            if (resolved && *resolved) {
                return content::install_hub_entry(context, instance.id, (*resolved)->project.id);
            }
            const auto match = content::find_modrinth_match(context.catalogs.modrinth, instance, need);
            if (!match) {
                return ErrorInfo(ErrorCode::not_found, "not found on Korvane or Modrinth");
            }
            return content::install_project_version(context, instance.id, match->project.id, match->version_id);
        }();
        if (outcome) {
            // A success is reported under the "warn:" prefix too, followed by the notes of the
            // install itself.
            notes.push_back("warn:" + content::warning("schematicNeedInstalled", {{"mod", need}}));
            std::ranges::move(install_notes(*outcome), std::back_inserter(notes));
        } else {
            notes.push_back("warn:" +
                            content::warning("installFailed", {{"mod", need}, {"reason", outcome.error().message}}));
        }
    }
}

Result<Notes> schematic_job(AppState& app, const Job& job, const std::string& id, const std::string& instance_id,
                            bool with_needs)
{
    const auto entry = TRY(content::fetch_hub_project(catalogs(app).hub, id));
    // The action is checked on the fresh entry, before the instance is loaded or its folder is
    // touched.
    if (entry.item.action != "schematic.drop") {
        return ErrorInfo(ErrorCode::unsupported, "this entry is not a schematic")
            .with_detail("reason", "actionMismatch");
    }
    const auto instance = TRY(app.instances().load(instance_id));
    const auto file = TRY(pick_schematic_file(entry));
    const auto needs = schematic_needs(entry.item);
    // The catalog's file name becomes part of a path, so it has to pass the check before the
    // folder is searched for a free name.
    const auto name = TRY(content::check_file_name(file.name));
    const auto folder = TRY(normalize_rel_path(schematic_folder(file.name, needs)));
    const auto game_dir = app.instances().game_dir(instance.id);

    Notes notes;
    const auto placed = free_schematic_name(game_dir / folder, name.str(), file.md5, notes);
    const auto target = TRY(normalize_rel_path(folder.str() + "/" + placed));
    // An unchanged name means that it was free or that the file there has the same bytes. is_file
    // tells the two apart, so an identical file is not downloaded again. A changed name always
    // needs the download.
    if (placed != name.str() || !os::is_file(game_dir / target)) {
        TRY(download_schematic(app, job, file, game_dir, target));
    }
    // Put at the front because free_schematic_name may already have added its warning.
    notes.insert(notes.begin(), "file:" + target.str());
    if (with_needs && instance.loader.loader != LoaderKind::vanilla) {
        install_needs(app, job, instance, needs, notes);
    }
    return notes;
}

Result<JobId> schematic_drop(AppState& app, const std::string& id, const std::string& instance, bool install_needs,
                             const std::string& title)
{
    // A malformed id fails the call itself, before a job exists.
    TRY(content::check_hub_id(id));
    return app.jobs().spawn_task({TaskKind::content, instance, title},
                                 [&app, id, instance, install_needs](const Job& job) {
                                     // Here `install_needs` is the flag, which hides the function
                                     // of the same name; schematic_job calls that function.
                                     return schematic_job(app, job, id, instance, install_needs);
                                 });
}

} // namespace

std::string schematic_folder(std::string_view file_name, const std::vector<std::string>& needs)
{
    const auto lower = text::to_lower(file_name);
    if (lower.ends_with(".schem") || lower.ends_with(".schematic")) {
        // WorldEdit's folder is the default for these two types. "house.schem" goes there with no
        // needs, or with both mods named, and goes to "schematics" when only "litematica" is
        // named. "house.litematic" does not get this far and goes to "schematics".
        return contains(needs, "litematica") && !contains(needs, "worldedit") ? "schematics"
                                                                              : "config/worldedit/schematics";
    }
    return "schematics";
}

// Decides by names and does not open the mod files. A recorded slug has to equal the id, while a
// file name only has to contain it, both without regard to case: "litematica" is found in
// "Litematica-fabric.jar".
bool instance_has_mod(const fs::path& game_dir, const Instance& instance, std::string_view mod_id)
{
    const auto id = text::to_lower(mod_id);
    const auto named = [&](std::string_view name) {
        // Keeps what follows the last slash. Without a slash, rfind gives npos, and adding 1 wraps
        // to 0, so the whole name is used.
        return text::to_lower(name.substr(name.rfind('/') + 1)).contains(id);
    };
    const bool recorded = std::ranges::any_of(instance.content, [&](const InstalledContent& entry) {
        return (entry.slug && text::equals_ignore_case(*entry.slug, id)) || named(entry.file.file_name());
    });
    // The files are listed as well, since a mod put in by hand need not be in the instance's
    // record.
    return recorded || std::ranges::any_of(content::list_content_files(game_dir, instance),
                                           [&](const content::LocalFile& file) { return named(file.name); });
}

Result<content::HubFile> pick_schematic_file(const content::HubProject& entry)
{
    // The empty case has to leave here, because front() below needs at least one file.
    if (entry.files.empty()) {
        return content::manual_install_error(entry.item, "hubNoFile");
    }
    // The first file marked primary wins; with none marked, the first in the entry's order is
    // taken.
    const auto primary = std::ranges::find_if(entry.files, &content::HubFile::primary);
    return primary == entry.files.end() ? entry.files.front() : *primary;
}

void register_schematic_commands(Commands& commands)
{
    // The names follow the order of the parameters after `app`; "installNeeds" supplies the flag
    // of schematic_drop.
    commands.async("schematic_plan", schematic_plan, {"id", "instance"});
    commands.sync("schematic_drop", schematic_drop, {"id", "instance", "installNeeds", "title"});
}

} // namespace q7::app
