/*
 * Plans and installs the model files of catalog entries. The plan reads the entry and the
 * instance, then reports the files on offer and the needed mods that the instance lacks. The
 * install checks the two ids at once and leaves the rest to a job, which fetches the entry again
 * and takes nothing from an earlier plan. Both pass through read_model_entry, which refuses
 * entries of another action and yields the normalized folder for the download. Missing mods are
 * reported in the plan; the job does not install them.
 */
#include "app/catalog/models.hpp"

#include "app/catalog/kept_files.hpp"
#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/toolsave/instance_mods.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/version.hpp"
#include "q7-store/instances.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::size_t max_needs = 4;
constexpr std::size_t max_hint_chars = 200;
// Applies to the lookups of missing mods; the entry itself is fetched with the ordinary client.
constexpr Duration lookup_limit = std::chrono::seconds(6);

struct ModelFile {
    std::string md5;
    std::string name;
    std::optional<std::uint64_t> size;
    bool primary = false;
};
Q7_RECORD(ModelFile, md5, name, size, primary);

struct MissingMod {
    std::string modid;
    std::optional<std::string> hub;
    std::optional<std::string> title;
    std::optional<std::uint32_t> cf;
    std::optional<std::string> mr;
};
Q7_RECORD(MissingMod, modid, hub, title, cf, mr);

struct ModelPlan {
    std::vector<ModelFile> files;
    std::string target;
    std::string reload_hint;
    std::vector<MissingMod> missing;
};
Q7_RECORD(ModelPlan, files, target, reload_hint, missing);

/// Where a missing mod can be had; what the catalog cannot tell in time stays absent.
MissingMod find_missing_mod(const content::HubClient& hub, const Instance& instance, const std::string& mod_id)
{
    MissingMod missing{.modid = mod_id};
    const auto resolved = content::hub_resolve(hub, mod_id, instance.mc, instance.loader.loader);
    // A failed lookup and one without a match end alike, with just `modid` set, so the plan still
    // lists the mod as missing.
    if (!resolved || !*resolved) {
        return missing;
    }
    auto entry = (*resolved)->project;
    // The resolved project can lack its external ids, so the full entry is fetched for them. If
    // that fails, the shorter record still gives the id and the title.
    if (!entry.external || entry.external->empty()) {
        if (auto fetched = content::fetch_hub_project(hub, entry.id)) {
            entry = std::move(fetched->item);
        }
    }
    missing.hub = entry.id;
    missing.title = content::short_title(entry.title);
    if (entry.external && !entry.external->curseforge.empty()) {
        missing.cf = entry.external->curseforge.front().id;
    }
    if (entry.external && !entry.external->modrinth.empty()) {
        missing.mr = entry.external->modrinth.front().id;
    }
    return missing;
}

Result<ModelPlan> model_plan(AppState& app, std::string_view id, std::string_view instance_id)
{
    const auto& hub = catalogs(app).hub;
    const auto entry = TRY(content::fetch_hub_project(hub, id));
    const auto model = TRY(read_model_entry(entry.item));
    const auto instance = TRY(app.instances().load(instance_id));
    const auto present = instance_mod_ids(app.instances().game_dir(instance.id), instance);

    ModelPlan plan{.target = model.target.str(), .reload_hint = model.reload_hint};
    // Slow or failed lookups cost hints and not the plan, because find_missing_mod returns no
    // error.
    const auto quick = hub.within(lookup_limit);
    for (const auto& need : model.needs) {
        const bool has =
            std::ranges::any_of(present, [&](const auto& id) { return text::equals_ignore_case(id, need); });
        if (!has) {
            plan.missing.push_back(find_missing_mod(quick, instance, need));
        }
    }
    for (const auto& file : entry.files) {
        // A file without a well-formed id is left out of the plan, since model_install would
        // refuse its `md5`.
        if (content::is_hub_file_id(file.md5)) {
            plan.files.push_back({file.md5, file.name, file.size, file.primary});
        }
    }
    return plan;
}

// Goes by the end of the name, ignoring case: "fox.YSM" and "fox.zip" pass, "fox.zip.txt" does
// not.
bool is_model_file(std::string_view name)
{
    return name.size() >= 4 && (text::ends_with_ignore_case(name, ".ysm") || text::ends_with_ignore_case(name, ".zip"));
}

Result<Notes> install_model_file(AppState& app, const Job& job, const std::string& id, const std::string& md5,
                                 const std::string& instance_id)
{
    const auto& hub = catalogs(app).hub;
    const auto entry = TRY(content::fetch_hub_project(hub, id));
    const auto model = TRY(read_model_entry(entry.item));
    // The file is looked up in the entry as fetched now, so one that the catalog has dropped since
    // the plan ends as `hubNoFile`.
    const auto file = std::ranges::find_if(entry.files, [&](const content::HubFile& file) {
        return file.md5.size() == md5.size() && text::equals_ignore_case(file.md5, md5);
    });
    if (file == entry.files.end()) {
        return ErrorInfo(ErrorCode::not_found, "file not found").with_detail("reason", "hubNoFile");
    }
    // The name comes from the catalog and becomes part of a path, so it is checked before the
    // folder is looked at or a download starts.
    const auto name = TRY(content::check_file_name(file->name));
    if (!is_model_file(file->name)) {
        return ErrorInfo(ErrorCode::unsupported, "not a model file").with_detail("name", file->name);
    }
    const auto instance = TRY(app.instances().load(instance_id));
    const auto game_dir = app.instances().game_dir(instance.id);
    const auto ticket = TRY(content::fetch_download_ticket(hub, file->md5));
    // The free name is sought in the model folder itself. The result is a plain string, which has
    // to be a relative path again before it can be joined to the target.
    const auto placed = TRY(normalize_rel_path(free_download_name(game_dir / model.target, name.str(), file->md5)));
    const auto target = model.target / placed;
    // The size is the ticket's, or the entry's when the ticket gives none. The MD5 is the entry's,
    // which ties the download to the file that was chosen.
    TRY(net::download_files(catalogs(app).http,
                            {{.urls = {ticket.url},
                              .path = target,
                              .size = ticket.size ? ticket.size : file->size,
                              .hashes = {.sha1 = ticket.sha1, .md5 = text::to_lower(file->md5)}}},
                            game_dir, job.progress));
    log::line("[q7] model: {} ⇒ {}", file->name, (game_dir / target).string());
    Notes notes{"model:" + target.str()};
    if (!model.reload_hint.empty()) {
        notes.push_back("modelhint:" + model.reload_hint);
    }
    return notes;
}

Result<JobId> model_install(AppState& app, const std::string& instance, const std::string& id, const std::string& md5,
                            const std::string& title)
{
    // Both ids are checked before the job is made, so a malformed one fails this call and leaves
    // no job behind.
    TRY(content::check_hub_id(id));
    if (!content::is_hub_file_id(md5)) {
        return ErrorInfo(ErrorCode::other, "bad file id");
    }
    // The texts are captured by value because the job can outlast this call; `app` is a reference
    // and has to outlive the job.
    return app.jobs().spawn_task({TaskKind::content, instance, title}, [&app, id, md5, instance](const Job& job) {
        return install_model_file(app, job, id, md5, instance);
    });
}

} // namespace

Result<ModelEntry> read_model_entry(const content::HubItem& item)
{
    if (item.action != "model.install") {
        return ErrorInfo(ErrorCode::unsupported, "this item can't be installed with one click")
            .with_detail("reason", "notModel");
    }
    const auto raw_target = std::string(item.data["target"].text().value_or(""));
    auto target = normalize_rel_path(raw_target);
    // A path that normalizes to nothing is refused as well, since the model would otherwise land
    // in the game folder itself.
    if (!target || target->empty()) {
        return ErrorInfo(ErrorCode::unsafe_path, "bad model folder").with_detail("target", raw_target);
    }
    ModelEntry model{.target = std::move(*target)};
    for (const auto& need : item.data["needs"].items()) {
        // Items that are not texts are skipped without using up a place. Of six items with a
        // number in second place, the first, third, fourth and fifth are kept.
        if (model.needs.size() < max_needs && need.text()) {
            model.needs.emplace_back(*need.text());
        }
    }
    model.reload_hint = content::clean_text(item.data["reload_hint"].text().value_or(""), max_hint_chars);
    return model;
}

void register_model_commands(Commands& commands)
{
    // The names stand in the order of each function's parameters after `app`, so a change to one
    // has to be made in the other.
    commands.async("model_plan", model_plan, {"id", "instance"});
    commands.sync("model_install", model_install, {"instance", "id", "md5", "title"});
}

} // namespace q7::app
