/*
 * Answers what can be played, from the metadata and Java services that GameServices holds. The
 * handlers fetch what they need and shape it for the front end; the rules for recommending a
 * version or checking an instance lie in the functions they call. A failed fetch or load is
 * returned as the command's error, not as a partial answer.
 */
#include "app/instances/cmd_versions.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/instances/playable.hpp"
#include "app/perf/machine_facts.hpp"
#include "app/play/game_services.hpp"
#include "q7-loader/versions.hpp"
#include "q7-os/hardware.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

// One entry of the manifest, reduced to what a version list shows.
struct McVersionRow {
    std::string id;
    /// "release", "snapshot", "old_beta", ...
    std::string kind;
    std::string release_time;
};
Q7_RECORD(McVersionRow, id, kind, release_time);

struct McVersions {
    std::string latest_release;
    std::string latest_snapshot;
    /// Newest first.
    std::vector<McVersionRow> versions;
    /// No host answered, and this is the list of an earlier day.
    bool offline = false;
};
Q7_RECORD(McVersions, latest_release, latest_snapshot, versions, offline);

Result<McVersions> mc_versions(AppState& app)
{
    // The fetch gives the manifest together with whether it is an old copy, and that flag goes on
    // to the front end unchanged.
    const auto [manifest, offline] = TRY(app.part<GameServices>().meta.fetch_version_manifest());
    McVersions answer{manifest->latest.release, manifest->latest.snapshot, {}, offline};
    // Keeps the manifest's order, on which the promise of newest first rests.
    for (const auto& entry : manifest->versions) {
        answer.versions.push_back({entry.id, entry.type, entry.release_time});
    }
    return answer;
}

Result<std::vector<loader::LoaderVersion>> loader_versions(AppState& app, LoaderKind kind, std::string_view mc)
{
    return loader::list_loader_versions(app.part<GameServices>().meta, kind, mc);
}

Result<RecommendedVersion> recommended_version(AppState& app)
{
    const auto& services = app.part<GameServices>();
    return recommend_version(services.meta, services.java);
}

Result<PlayCheck> play_check(AppState& app, std::string_view id)
{
    // The id is normalized before the store sees it, and an instance that cannot be loaded ends
    // the check.
    const auto instance = TRY(app.instances().load(TRY(normalize_rel_path(id)).str()));
    const auto& services = app.part<GameServices>();
    // Compares with the machine's whole memory, not with what is free at the moment.
    auto check = TRY(check_playable(services.meta, services.java, instance, os::physical_memory().total_mb));
    // Filled in afterwards, since check_playable is not given the graphics facts. They come from a
    // cache.
    check.gl = perf::check_gl_requirement(cached_gl_info(app), instance.mc);
    return check;
}

} // namespace

void register_version_commands(Commands& commands)
{
    // Each keeps the documents that it fetches in the data folder.
    commands.async("mc_versions", mc_versions).writes_data();
    commands.async("loader_versions", loader_versions, {"loader", "mc"}).writes_data();
    commands.async("recommended_version", recommended_version).writes_data();
    commands.async("play_check", play_check, {"id"}).writes_data();
}

} // namespace q7::app
