/*
 * Applies a performance level to an instance, or takes it off. `start_perf_job` checks the request
 * and spawns a job, in which `apply_perf_level` removes preset content that is no longer wanted,
 * installs what is missing, changes options.txt and finally records the level. A `PerfRun` holds
 * what these steps share and counts their work in a `Tally`, from which the job's notes are made.
 * Two things stored with the instance carry over from run to run: the mark on preset content and
 * the option values that a level replaced.
 */
#include "app/perf/perf_level.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/notes.hpp"
#include "q7-base/log.hpp"
#include "q7-content/folder/entries.hpp"
#include "q7-content/folder/inventory.hpp"
#include "q7-content/install/install.hpp"
#include "q7-perf/options_file.hpp"
#include "q7-store/instances.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <set>

namespace q7::app {
namespace {

// Stored with the installed content. Entries marked with another text would no longer be
// recognised as the preset's, and switching the level off would leave them behind.
constexpr std::string_view perf_marker = "perf";

using SavedOptions = std::map<std::string, std::optional<std::string>>;

struct PerfCatalog {
    Guarded<std::shared_ptr<const perf::PerfData>> loaded;
};

ErrorInfo unknown_level(std::string_view level)
{
    return ErrorInfo(ErrorCode::other, "unknown performance level").with_detail("level", level);
}

bool is_preset_content(const InstalledContent& entry)
{
    return entry.managed == perf_marker;
}

PerfState& perf_of(Instance& instance)
{
    if (!instance.perf) {
        instance.perf.emplace();
    }
    return *instance.perf;
}

/// Of a key on several lines, the last counts.
std::optional<std::string> value_of(const std::vector<perf::OptionLine>& options, std::string_view key)
{
    // Stays empty when the file lacks the key, which is kept apart from a key whose text is empty.
    std::optional<std::string> value;
    for (const auto& [name, text] : options) {
        if (name == key) {
            value = text;
        }
    }
    return value;
}

/// What one run did, for its notes.
struct Tally {
    std::vector<std::string> installed;
    std::vector<std::string> removed;
    // Slugs of preset mods, unlike the two lists above, which hold file names.
    std::vector<std::string> kept;
    std::vector<std::string> warnings;
    std::uint64_t options = 0;
};

// One run over one instance, used by a single job. The steps commit their changes as they go, so a
// failure halfway leaves in place what was done before it.
class PerfRun {
public:
    PerfRun(AppState& app, const std::string& id, const Job& job)
        : app_(app), id_(id), game_dir_(app.instances().game_dir(id)), context_(install_context(app, job.progress))
    {
    }

    /// Takes out, one by one, the preset content that the level does not want.
    Result<void> remove_unwanted(const std::set<std::string>& wanted)
    {
        // Each round removes one entry in a change of its own and searches the instance anew,
        // since an index from the round before may no longer fit. With A wanted and A, B and C
        // marked, the rounds take out B, then C, and the third finds nothing and ends the loop.
        for (;;) {
            const auto removed =
                TRY(app_.instances().change(id_, [&](Instance& instance) -> Result<std::optional<std::string>> {
                    const auto unwanted = std::ranges::find_if(instance.content, [&](const InstalledContent& entry) {
                        // A marked entry without a project id can match no wanted mod, so it goes
                        // as well. Content without the mark is never chosen.
                        return is_preset_content(entry) && (!entry.project_id || !wanted.contains(*entry.project_id));
                    });
                    if (unwanted == instance.content.end()) {
                        return std::nullopt;
                    }
                    const auto entry =
                        TRY(content::remove_content_entry(game_dir_, instance, unwanted - instance.content.begin()));
                    return entry.file.str();
                }));
            if (!removed) {
                return {};
            }
            tally_.removed.push_back(*removed);
        }
    }

    Result<void> install(const perf::PresetMod& mod)
    {
        // Loaded afresh for each mod, as the installs before it may have changed the content.
        const auto instance = TRY(app_.instances().load(id_));
        const auto present = presence_of(instance, mod);
        if (present == Presence::player) {
            tally_.kept.push_back(mod.slug);
        }
        // A copy that the preset brought earlier also ends the step, without a note. It stays as
        // it is, since the version is not compared.
        if (present != Presence::missing) {
            return {};
        }
        const auto version = mod.version_id.empty() ? std::nullopt : std::optional(mod.version_id);
        // Marked in the same commit that records them: content left unmarked by a later failure would outlive the
        // level.
        const content::InstallOptions options{.managed = std::string(perf_marker)};
        const auto outcome = content::install_project_version(context_, id_, mod.project_id, version, options);
        // A failed install becomes a warning and still counts as success here, so the remaining
        // mods and the options are applied. Only a failure to load the instance ends the run.
        if (!outcome) {
            log::line("[q7] performance level: {} was not installed: {}", mod.slug, outcome.error().to_string());
            tally_.warnings.push_back(
                content::warning("installFailed", {{"mod", mod.slug}, {"reason", outcome.error().message}}));
            return {};
        }
        tally_.warnings.insert(tally_.warnings.end(), outcome->notes.begin(), outcome->notes.end());
        // An install may bring several files, so `installed` can be greater than the number of
        // preset mods.
        for (const auto& file : outcome->files) {
            tally_.installed.push_back(file.file.str());
        }
        return {};
    }

    /// Sets the level's options, or gives back those it replaced. Fails, and leaves the file alone, when it
    /// cannot be read.
    Result<void> set_options(const perf::PerfData& catalog, const std::optional<std::string>& level,
                             const std::string& mc)
    {
        const auto path = game_dir_ / "options.txt";
        const auto current = TRY(perf::read_options_txt(path));
        const auto instance = TRY(app_.instances().load(id_));
        auto saved = instance.perf ? instance.perf->saved_options : SavedOptions();
        SavedOptions changes;
        if (level) {
            for (const auto& [key, value] : perf::preset_options(catalog, mc, *level)) {
                // A key that is saved already keeps its first value, because the file may by now
                // hold that of another level. If the player had 12, one level writes 4 and the
                // next writes 8, then 12 stays saved and is what switching off writes back.
                if (!saved.contains(key)) {
                    // For a key that the file lacks, "none" is saved, and it is passed on as such
                    // when the level is switched off.
                    saved.emplace(key, value_of(current, key));
                }
                changes.emplace(key, value);
            }
            // Kept before the file changes, so that no failure can lose the player's values.
            TRY(app_.instances().change(id_, [&](Instance& changed) -> Result<void> {
                perf_of(changed).saved_options = saved;
                return {};
            }));
        } else {
            changes = saved;
        }
        tally_.options = TRY(perf::write_options_txt(path, changes));
        // Cleared only after the file has been written: if the write fails, the player's values
        // are still saved for another try.
        if (!level) {
            TRY(app_.instances().change(id_, [](Instance& changed) -> Result<void> {
                perf_of(changed).saved_options.clear();
                return {};
            }));
        }
        return {};
    }

    Tally& tally() { return tally_; }

private:
    enum class Presence { missing, preset, player };

    /// The player's own copy counts whether it came from Modrinth or not: by its project, slug or mod id.
    Presence presence_of(const Instance& instance, const perf::PresetMod& mod) const
    {
        // The records are searched first, because only they carry the mark that tells the preset's
        // copy from the player's. The inventory is taken only when no record names the project.
        for (const auto& entry : instance.content) {
            if (entry.project_id == mod.project_id) {
                return is_preset_content(entry) ? Presence::preset : Presence::player;
            }
        }
        const ProjectRef project{ContentSource::modrinth, mod.project_id};
        const auto items = content::take_inventory(game_dir_, instance, *context_.jars);
        const bool own = std::ranges::any_of(items, [&](const content::PresentContent& item) {
            return item.is_project(project) || item.goes_by(mod.slug);
        });
        return own ? Presence::player : Presence::missing;
    }

    AppState& app_;
    std::string id_;
    fs::path game_dir_;
    content::InstallContext context_;
    Tally tally_;
};

// The counts come first, in a fixed order: a run for "low" with 3 files installed, none removed
// and an option count of 5 starts with "perf:low", "installed:3", "removed:0", "options:5".
// Without a level the first note is "perf:off".
Notes notes_of(const std::optional<std::string>& level, const Tally& tally, bool has_preset)
{
    Notes notes{fmt::format("perf:{}", level.value_or("off")), fmt::format("installed:{}", tally.installed.size()),
                fmt::format("removed:{}", tally.removed.size()), fmt::format("options:{}", tally.options)};
    if (!has_preset) {
        notes.emplace_back("optionsOnly");
    }
    for (const auto& slug : tally.kept) {
        notes.push_back("kept:" + slug);
    }
    return with_warnings(std::move(notes), tally.warnings);
}

} // namespace

Result<std::shared_ptr<const perf::PerfData>> cached_perf_data(AppState& app)
{
    // Held during the load, so callers that arrive meanwhile wait and then share the same catalog.
    // A failed load returns before the pointer is set.
    const auto loaded = app.part<PerfCatalog>().loaded.lock();
    if (!*loaded) {
        *loaded = std::make_shared<const perf::PerfData>(TRY(perf::load_perf_data(app.paths().home())));
    }
    return *loaded;
}

Result<JobId> start_perf_job(AppState& app, const std::string& id, const std::optional<std::string>& level)
{
    // The busy check and the job both use the normalised name, so another spelling of the id
    // cannot pass for a different instance.
    const auto name = TRY(normalize_rel_path(id)).str();
    // Checked before the job is spawned, so that the caller gets the error at once.
    if (level && !perf::is_perf_level(*level)) {
        return unknown_level(*level);
    }
    if (app.jobs().instance_is_busy(name)) {
        return ErrorInfo(ErrorCode::other, "instance is busy").with_detail("reason", "busy");
    }
    // `name` and `level` are copied because the job may run after this call has returned. `app` is
    // captured by reference and has to outlive the job.
    return app.jobs().spawn_task(
        {TaskKind::perf, name, app.instances().name_or_id(name)},
        [&app, name, level](const Job& job) { return apply_perf_level(app, name, level, job); });
}

Result<Notes> apply_perf_level(AppState& app, const std::string& id, const std::optional<std::string>& level,
                               const Job& job)
{
    const auto catalog = TRY(cached_perf_data(app));
    // The mark is set before any content is touched, so the suggestion does not return even if a
    // later step fails. The change hands back the instance, whose game version and loader select
    // the preset.
    const auto instance = TRY(app.instances().change(id, [](Instance& changed) -> Result<Instance> {
        perf_of(changed).suggested = true;
        return changed;
    }));
    if (level && !perf::is_perf_level(*level)) {
        return unknown_level(*level);
    }
    const auto loader = instance.loader.loader;
    const bool has_preset = perf::find_preset(*catalog, instance.mc, loader) != nullptr;
    // Empty when the level is switched off, which makes `remove_unwanted` take out all marked
    // content and leaves nothing to install.
    const auto wanted =
        level ? perf::preset_mods_for_level(*catalog, instance.mc, loader, *level) : std::vector<perf::PresetMod>();
    std::set<std::string> wanted_projects;
    for (const auto& mod : wanted) {
        wanted_projects.insert(mod.project_id);
    }

    PerfRun run(app, id, job);
    TRY(run.remove_unwanted(wanted_projects));
    for (const auto& mod : wanted) {
        TRY(run.install(mod));
    }
    TRY(run.set_options(*catalog, level, instance.mc));
    // Recorded last: after a failure above, the instance still names its former level, though part
    // of its content may have changed.
    TRY(app.instances().change(id, [&](Instance& changed) -> Result<void> {
        perf_of(changed).level = level;
        return {};
    }));
    return notes_of(level, run.tally(), has_preset);
}

} // namespace q7::app
