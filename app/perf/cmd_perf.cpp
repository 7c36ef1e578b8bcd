/*
 * Offers the performance levels as commands: what each level would bring to an instance, whether
 * to suggest one, and how to set one. The queries combine the stored instance with the cached
 * facts of the machine, and `perf_info` adds the preset catalog. Setting a level is left to a job.
 * The `suggested` mark links the commands: `perf_dismiss` sets it and `perf_suggest` stays quiet
 * once it is there.
 */
#include "app/perf/cmd_perf.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/perf/machine_facts.hpp"
#include "app/perf/perf_level.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

struct PerfLevelInfo {
    /// Slugs, the shader last.
    std::vector<std::string> mods;
    std::map<std::string, std::string> options;
};
Q7_RECORD(PerfLevelInfo, mods, options);

struct PerfInfo {
    std::string tier;
    perf::HardwareInfo hardware;
    std::optional<std::string> level;
    // False when the catalog has no preset for the instance's game version and loader.
    bool mods_supported = false;
    std::map<std::string, PerfLevelInfo> levels;
    std::uint64_t preset_version = 0;
    std::string preset_source;
};
Q7_RECORD(PerfInfo, tier, hardware, level, mods_supported, levels, preset_version, preset_source);

struct PerfSuggestion {
    /// Offer the low level before the instance is first played.
    bool suggest = false;
    std::string tier;
    perf::HardwareInfo hardware;
};
Q7_RECORD(PerfSuggestion, suggest, tier, hardware);

// The id comes from the caller, so it is normalised as a relative path before it names an
// instance. When that fails, its error is returned and nothing is loaded.
Result<Instance> load_checked(AppState& app, std::string_view id)
{
    return app.instances().load(TRY(normalize_rel_path(id)).str());
}

Result<PerfInfo> perf_info(AppState& app, std::string_view id)
{
    const auto instance = TRY(load_checked(app, id));
    const auto catalog = TRY(cached_perf_data(app));
    const auto& machine = cached_hardware_info(app);
    const auto loader = instance.loader.loader;
    PerfInfo info{
        .tier = machine.tier,
        .hardware = machine.hardware,
        .level = instance.perf ? instance.perf->level : std::nullopt,
        .mods_supported = perf::find_preset(*catalog, instance.mc, loader) != nullptr,
        .preset_version = catalog->version,
        .preset_source = catalog->source,
    };
    for (const auto level : perf::perf_levels) {
        // The entry is created even if the level has no mods here, so `levels` has a key for every
        // known level.
        auto& entry = info.levels[std::string(level)];
        for (const auto& mod : perf::preset_mods_for_level(*catalog, instance.mc, loader, level)) {
            entry.mods.push_back(mod.slug);
        }
        entry.options = perf::preset_options(*catalog, instance.mc, level);
    }
    return info;
}

Result<PerfSuggestion> perf_suggest(AppState& app, std::string_view id)
{
    const auto instance = TRY(load_checked(app, id));
    const auto& machine = cached_hardware_info(app);
    // An instance without any performance state counts as one with no level and no earlier
    // suggestion.
    const auto perf = instance.perf.value_or(PerfState());
    // All four conditions must hold: a low-tier machine with an untouched instance gets the offer,
    // and a single recorded second of play ends it.
    const bool suggest = machine.tier == "low" && !perf.level && !perf.suggested && instance.play_seconds == 0;
    return PerfSuggestion{suggest, machine.tier, machine.hardware};
}

/// Under the instance's lock, so that a level being applied loses nothing of it.
Result<void> perf_dismiss(AppState& app, std::string_view id)
{
    const auto name = TRY(normalize_rel_path(id)).str();
    return app.instances().change(name, [](Instance& instance) -> Result<void> {
        if (!instance.perf) {
            instance.perf.emplace();
        }
        // The state is created above if need be, so a dismissal lasts even for an instance that
        // never had a level.
        instance.perf->suggested = true;
        return {};
    });
}

// Answers with the id of the job; what the level changed comes later, in the notes of that job.
Result<JobId> set_perf_level(AppState& app, const std::string& id, const std::optional<std::string>& level)
{
    return start_perf_job(app, id, level);
}

std::optional<perf::GlInfo> gl_info(AppState& app)
{
    return cached_gl_info(app);
}

} // namespace

void register_perf_commands(Commands& commands)
{
    commands.async("gl_info", gl_info);
    commands.async("perf_info", perf_info, {"id"});
    commands.async("perf_suggest", perf_suggest, {"id"});
    commands.async("perf_dismiss", perf_dismiss, {"id"}).writes_data();
    commands.sync("set_perf_level", set_perf_level, {"id", "level"});
}

} // namespace q7::app
