#pragma once

// The conditions that a version puts on its libraries and arguments, and the platform they are held against.

#include "q7-base/record.hpp"
#include "q7-model/platform.hpp"

namespace q7::meta {

struct Platform {
    /// Digits and dots; may be empty.
    std::string os_version;
    /// What the launch asks for, such as "has_custom_resolution". A feature that is not named is off.
    std::map<std::string, bool> features;
    Os os = Os::linux;
    /// What the game is run as.
    Arch arch = Arch::x64;
};

/// `host` running the game as its `game_arch`, with no features.
Platform platform_of(const HostPlatform& host);
Platform current_platform();

/// "windows", "linux" or "osx": how version documents name a system.
std::string_view os_rule_name(Os os);

enum class Action { allow, disallow };
Q7_ENUM(Action, allow, disallow);

/// From `min` up to, but not including, `max`.
struct VersionRange {
    std::optional<std::string> min;
    std::optional<std::string> max;
};
Q7_RECORD(VersionRange, min, max);

/// Matches a platform that meets every condition given.
struct OsRule {
    /// A system, and perhaps an architecture after it: "osx-arm64".
    std::optional<std::string> name;
    std::optional<std::string> arch;
    /// A regular expression to search the system's version for. One that does not compile matches nothing.
    std::optional<std::string> version;
    std::optional<VersionRange> version_range;
};
Q7_RECORD(OsRule, name, arch, version, version_range);

struct Rule {
    Action action = Action::allow;
    std::optional<OsRule> os;
    std::optional<std::map<std::string, bool>> features;
};
Q7_RECORD(Rule, action, (os, omit_absent), (features, omit_absent));

/// An empty list allows. Otherwise the last rule that applies decides, and when none applies the list refuses.
bool rules_allow(std::span<const Rule> rules, const Platform& platform);

} // namespace q7::meta
