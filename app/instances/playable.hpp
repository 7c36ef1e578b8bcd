#pragma once

// Which game versions this machine can run, and what a player should hear before starting one.

#include "q7-java/platform_check.hpp"
#include "q7-launch/memory.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-model/instance.hpp"
#include "q7-perf/gl.hpp"

namespace q7::app {

struct RecommendedVersion {
    std::string version;
    /// The latest release, which `version` is unless this machine cannot run it.
    std::string latest;
    std::string platform_label;
};
Q7_RECORD(RecommendedVersion, version, latest, platform_label);

Result<RecommendedVersion> recommend_version(const meta::MetaClient& meta, const java::JavaContext& java);

struct PlayCheck {
    /// None when the player chose the Java.
    std::optional<java::PlatformCheck> compat;
    std::string platform_label;
    std::string mc;
    std::vector<launch::MemoryWarning> ram;
    std::optional<perf::GlWarning> gl;
    /// Up to two game versions that would run, when this one cannot.
    std::vector<std::string> suggest;
};
Q7_RECORD(PlayCheck, compat, platform_label, mc, ram, gl, suggest);

/// All but `gl`, which is for the caller to fill in. `ram_mb` is the machine's memory, or 0 when that is unknown.
Result<PlayCheck> check_playable(const meta::MetaClient& meta, const java::JavaContext& java, const Instance& instance,
                                 launch::Megabytes ram_mb);

} // namespace q7::app
