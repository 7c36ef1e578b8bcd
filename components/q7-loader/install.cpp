/*
 * Installs a mod loader for a game version and later tells which version id an instance has to
 * launch. Installation settles the loader version, has the Forge or Fabric side store a profile,
 * and then installs the version which that profile names. At launch, the id comes from the
 * instance itself or, for older instances, from a file.
 */
#include "q7-loader/install.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/fabric.hpp"
#include "q7-loader/forge/forge.hpp"
#include "q7-loader/versions.hpp"
#include "q7-meta/install.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::loader {
namespace {

Result<std::string> pick_loader_version(const LoaderContext& context, LoaderKind kind, std::string_view mc)
{
    const auto versions = TRY(list_loader_versions(context.meta, kind, mc, context.sources));
    if (versions.empty()) {
        return ErrorInfo(ErrorCode::not_found, "no loader version for this game version yet")
            .with_detail("loader", debug_text(kind))
            .with_detail("mc", mc);
    }
    // The list is searched once for each merit, so a recommended version wins even when a stable
    // one stands before it. If neither exists, the first in the list is taken, which the check
    // above guarantees to be there.
    for (const auto merit : {&LoaderVersion::recommended, &LoaderVersion::stable}) {
        if (const auto best = std::ranges::find_if(versions, merit); best != versions.end()) {
            return best->version;
        }
    }
    return versions.front().version;
}

/// Instances from before `loader_profile_id` have the id in a file of its own.
Result<std::string> read_loader_id(const DataPaths& paths, const Instance& instance)
{
    const auto mc = TRY(normalize_rel_path(instance.mc));
    // The loader version is dereferenced unchecked; launch_version_id makes sure beforehand that
    // it is set.
    const auto version = TRY(normalize_rel_path(*instance.loader.version));
    const auto id = os::read_file(paths.loader_id_path(enum_name(instance.loader.loader), mc.str(), version.str()));
    if (!id) {
        return id.error().with_detail("hint", "instance chưa có loader_profile_id — chạy lại q7 install với --loader");
    }
    return std::string(text::trim(*id));
}

} // namespace

Result<LoaderInstall> install_loader(const LoaderContext& context, std::string_view mc, const LoaderSpec& spec)
{
    const auto kind = spec.loader;
    const auto version = spec.version ? *spec.version : TRY(pick_loader_version(context, kind, mc));
    // Plain game versions have no loader profile, so the game's own id is returned and nothing is
    // installed here.
    if (kind == LoaderKind::vanilla) {
        return LoaderInstall{.version_id = std::string(mc)};
    }

    const bool has_installer = kind == LoaderKind::forge || kind == LoaderKind::neoforge;
    // This must come before install_version, which is given the id of the profile that this step
    // stores.
    auto install = TRY(has_installer ? install_forge(context, kind, mc, version)
                                     : install_fabric_profile(context, kind, mc, version));
    TRY(meta::install_version(context.meta, context.index, meta::current_platform(), install.version_id,
                              {.progress = context.progress}));
    return install;
}

Result<std::string> launch_version_id(const DataPaths& paths, const Instance& instance)
{
    if (instance.loader.loader == LoaderKind::vanilla) {
        return instance.mc;
    }
    // A stored id takes precedence over the file, and needs no loader version to be set.
    if (instance.loader_profile_id) {
        return *instance.loader_profile_id;
    }
    if (!instance.loader.version) {
        return ErrorInfo(ErrorCode::not_found, "the instance's loader isn't installed yet (no loader version)")
            .with_detail("instance", instance.id);
    }
    return read_loader_id(paths, instance);
}

} // namespace q7::loader
