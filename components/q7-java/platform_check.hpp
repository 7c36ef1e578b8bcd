#pragma once

#include "q7-java/java_context.hpp"
#include "q7-meta/version_json.hpp"

// Whether a machine can run a game version: it needs the version's natives and its Java for one and the same
// architecture.

namespace q7::java {

enum class PlatformFit {
    native,
    substituted, ///< Native, with upstream builds of the libraries that Mojang lacks.
    emulated,
    other_arch, ///< As the machine's own architecture, though another was asked for.
    unsupported,
};
Q7_ENUM(PlatformFit, native, substituted, emulated, other_arch, unsupported);

/// Where the Java would come from.
struct JavaPlan {
    /// "mojang" or "adoptium".
    std::string provider;
    std::uint32_t major = 0;
    std::optional<std::string> component;
    /// The label of `target`.
    std::string platform;
    Target target;
};
Q7_RECORD(JavaPlan, (provider, key("source")), major, component, (platform, key("target")));

/// What an unsupported version lacks.
enum class UnsupportedCause { natives, java, both };
Q7_ENUM(UnsupportedCause, natives, java, both);

struct PlatformCheck {
    PlatformFit fit = PlatformFit::unsupported;
    /// The label of the platform that was asked for, whichever architecture was chosen.
    std::string platform;
    /// `arch` and `java` are there when the version can run, and `cause` when it cannot.
    std::optional<Arch> arch;
    std::optional<JavaPlan> java;
    std::optional<UnsupportedCause> cause;
    std::uint32_t major = 0;
    std::vector<std::string> missing_lwjgl_natives;
    std::uint64_t substituted = 0;
    /// Native libraries that the game has to do without.
    std::vector<std::string> missing_natives;

    /// What to install the game and its Java for; none when it cannot run.
    std::optional<Target> target() const { return java ? std::optional(java->target) : std::nullopt; }
};
Q7_RECORD(PlatformCheck, (fit, key("status")), platform, (arch, key("execArch")), java, (cause, key("reason")),
          (major, key("javaMajor")), (missing_lwjgl_natives, key("missingNatives")),
          (substituted, key("substitutedNatives")), (missing_natives, key("skippedNatives")));

/// `version` is merged with its ancestors. Without an `index` only Adoptium is counted on. Makes no request.
PlatformCheck check_platform_support(const meta::VersionJson& version, const HostPlatform& host,
                                     const RuntimeIndex* index);

/// The same for this machine, with the runtime index when that can be had.
PlatformCheck check_platform_support(const JavaContext& context, const meta::VersionJson& version);

} // namespace q7::java
