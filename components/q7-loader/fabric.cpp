/*
 * Installs a ready-made loader profile: it composes the version id, looks for a version of that
 * id, and otherwise downloads, checks and stores the profile. `install_fabric_profile` leads
 * through the helpers and returns the same `LoaderInstall` on both paths. Storing comes last, so a
 * failed download or check leaves no profile behind.
 */
#include "q7-loader/fabric.hpp"

#include "q7-loader/profile.hpp"
#include "q7-meta/maven.hpp"
#include "q7-meta/versions.hpp"
#include "q7-net/get.hpp"

#include <fmt/core.h>

#include <set>

namespace q7::loader {
namespace {

// Legacy Fabric and Babric share the "fabric" prefix: loader 0.15.0 for 1.20.1 gives
// "fabric-loader-0.15.0-1.20.1". The form must match the service's own ids, as `download_profile`
// compares them.
std::string fabric_profile_id(LoaderKind kind, std::string_view loader_version, std::string_view mc)
{
    return fmt::format("{}-loader-{}-{}", kind == LoaderKind::quilt ? "quilt" : "fabric", loader_version, mc);
}

Result<meta::VersionJson> download_profile(const LoaderContext& context, const LoaderInstall& install,
                                           std::string_view mc)
{
    // Extends each base address to the full one, with the versions escaped as path segments.
    // Errors name the first address, whichever one answered.
    auto urls = loader_meta_bases(context.sources, install.kind);
    for (auto& url : urls) {
        url += fmt::format("/versions/loader/{}/{}/profile/json", url_segment(mc), url_segment(install.loader_version));
    }
    const auto bytes = TRY(net::get_with_retry(context.meta.http(), urls));
    auto profile = TRY(meta::parse_version_json(bytes, urls.front()));

    TRY(check_inherits_from(profile, mc, urls.front()));
    // The caller looks up and returns `version_id`, so a profile stored under another id would not
    // be found by it.
    if (profile.id != install.version_id) {
        return ErrorInfo(ErrorCode::parse, "unexpected profile id")
            .with_detail("url", urls.front())
            .with_detail("id", profile.id)
            .with_detail("expected", install.version_id);
    }
    return profile;
}

/// Old game versions bring a launch wrapper and an ASM that clash with the loader's. A library of the profile replaces
/// the game's of the same key, so one that no platform allows takes it off the class path.
void shadow_clashing_libraries(meta::VersionJson& profile, const meta::VersionJson& game)
{
    std::set<std::string> clashing{"net.minecraft:launchwrapper", "org.ow2.asm:asm-all"};
    // What the profile brings itself already replaces the game's library by its key. Blocking that
    // key as well would add a second entry that competes with the loader's own.
    for (const auto& library : profile.libraries) {
        clashing.erase(meta::library_key(library.name));
    }
    for (const auto& library : game.libraries) {
        if (clashing.contains(meta::library_key(library.name))) {
            profile.libraries.push_back({
                .name = library.name,
                .rules = {{.action = meta::Action::disallow}},
                .url = fmt::format("{}/", endpoints::mojang_libraries),
            });
        }
    }
}

} // namespace

Result<LoaderInstall> install_fabric_profile(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                             std::string_view loader_version)
{
    LoaderInstall install{
        .version_id = fabric_profile_id(kind, loader_version, mc),
        .kind = kind,
        .loader_version = std::string(loader_version),
    };
    const auto manifest = TRY(context.meta.fetch_version_manifest()).manifest;
    // A failure here isn't passed on: it means that there is no usable profile yet, and the
    // download follows.
    if (meta::fetch_version_json(context.meta, *manifest, install.version_id)) {
        return install;
    }

    auto profile = TRY(download_profile(context, install, mc));
    // The game's own document is needed just for these two kinds, to see which clashing libraries
    // it has.
    if (kind == LoaderKind::legacyfabric || kind == LoaderKind::babric) {
        shadow_clashing_libraries(profile, TRY(meta::fetch_version_json(context.meta, *manifest, mc)));
    }
    TRY(meta::store_version_json(context.meta.paths(), profile));
    return install;
}

} // namespace q7::loader
