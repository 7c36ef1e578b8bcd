/*
 * Finds the version to install for a dependency by asking the catalog that its dependent came
 * from, since a project id has meaning only there. Each helper turns the ids of the dependency
 * into a project and leaves the choice of a file to that catalog's own chooser. A dependency that
 * names nothing usable ends as `not_found`.
 */
#include "q7-content/install/choose.hpp"

#include "q7-content/hub/api.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::content {
namespace {

ErrorInfo unknown_dependency()
{
    return ErrorInfo(ErrorCode::not_found, "the catalog doesn't have it");
}

Result<InstallVersion> from_modrinth(const ModrinthClient& client, const Instance& instance, const Dependency& wanted)
{
    if (!wanted.project_id && !wanted.version_id) {
        return unknown_dependency();
    }
    // A dependency may pin a version without naming its project; the version's record then
    // supplies it.
    const auto project =
        wanted.project_id ? *wanted.project_id : TRY(modrinth_version(client, *wanted.version_id)).project_id;
    if (wanted.version_id) {
        auto pinned = choose_modrinth_version(client, instance, project, wanted.version_id);
        // An error other than `not_found` is passed on, so that a failed request isn't hidden
        // behind a different version. A pin that is missing, or is for another game version, falls
        // through to the free choice.
        if (pinned ? pinned->for_game_version : pinned.error().code != ErrorCode::not_found) {
            return pinned;
        }
    }
    return choose_modrinth_version(client, instance, project, std::nullopt);
}

Result<InstallVersion> from_curseforge(const CfClient& client, const Instance& instance, const Dependency& wanted)
{
    // A pinned version id plays no part here.
    const auto project = parse_cf_id(wanted.project_id);
    return project ? choose_cf_version(client, instance, *project, std::nullopt) : unknown_dependency();
}

Result<InstallVersion> from_hub(const Catalogs& catalogs, const Instance& instance, const Dependency& wanted)
{
    // A missing or malformed project id falls back to the mod id, which the catalog resolves for
    // this game version and loader.
    if (wanted.project_id && check_hub_id(*wanted.project_id)) {
        return choose_hub_version(catalogs, instance, *wanted.project_id, std::nullopt);
    }
    if (!wanted.mod_id) {
        return unknown_dependency();
    }
    const auto resolved = TRY(hub_resolve(catalogs.hub, *wanted.mod_id, instance.mc, instance.loader.loader));
    return resolved ? choose_hub_version(catalogs, instance, resolved->project.id, std::nullopt) : unknown_dependency();
}

} // namespace

Result<InstallVersion> choose_dependency(const Catalogs& catalogs, const Instance& instance, ContentSource source,
                                         const Dependency& dependency)
{
    switch (source) {
    case ContentSource::modrinth:
        return from_modrinth(catalogs.modrinth, instance, dependency);
    case ContentSource::curse_forge:
        return from_curseforge(catalogs.curseforge, instance, dependency);
    case ContentSource::hubkvn:
        return from_hub(catalogs, instance, dependency);
    default:
        return unknown_dependency();
    }
}

} // namespace q7::content
