#pragma once

#include "q7-meta/repositories.hpp"
#include "q7-meta/version_json.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/download.hpp"

namespace q7::meta {

/// A jar that is unpacked into the natives folder at launch.
struct NativeJar {
    RelPath path;
    /// Prefixes of the entries to leave out.
    std::vector<std::string> exclude;
};

/// A library that Mojang does not build for ARM Linux, and the upstream jar that stands in for it.
struct ArmNative {
    std::string library;
    RelPath path;
};

/// What one version needs on one platform. Every path lies below the shared folder.
struct LaunchPlan {
    /// Merged with its ancestors.
    VersionJson version;
    /// The version that the client jar belongs to.
    std::string version_id;
    RelPath client_jar;
    /// The client jar comes last.
    std::vector<RelPath> classpath;
    std::vector<NativeJar> natives;
    /// Libraries and natives, the client jar, the asset index, the log configuration; not the assets themselves.
    std::vector<net::FileSpec> files;
    std::vector<ArmNative> arm_natives;
    /// Native libraries without a build for the platform. The game cannot start without those of LWJGL.
    std::vector<std::string> missing_lwjgl_natives;
    std::vector<std::string> missing_natives;
    std::optional<RelPath> log_config;
};

/// Reads no file and makes no request.
Result<LaunchPlan> build_launch_plan(VersionJson version, std::string_view version_id, const Platform& platform,
                                     const Repositories& repositories = {});

/// "versions/<id>/<id>.jar"
Result<RelPath> client_jar_path(std::string_view version_id);

} // namespace q7::meta
