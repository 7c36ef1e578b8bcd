/*
 * Decides whether a version's library or argument is meant for a platform. `rules_allow` walks the
 * list in order and asks of each rule whether its system and feature conditions all hold; the
 * action of a later match replaces that of an earlier one. A condition that is absent holds, while
 * a name that is not recognised does not.
 */
#include "q7-meta/rules.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-meta/dotted_version.hpp"

#include <algorithm>

namespace q7::meta {
namespace {

// The comparison is exact, case included. An unknown name matches no architecture, so the rule
// that carries it does not apply.
bool arch_name_matches(std::string_view name, Arch arch)
{
    switch (arch) {
    case Arch::x64:
        return name == "x64" || name == "amd64" || name == "x86_64";
    case Arch::x86:
        return name == "x86" || name == "i386" || name == "i686";
    case Arch::arm64:
        return name == "arm64" || name == "aarch64" || name == "aarch_64";
    case Arch::arm32:
        return name == "arm" || name == "arm32" || name == "armhf";
    }
    return false;
}

bool os_name_matches(std::string_view name, const Platform& platform)
{
    // Takes the name used in version documents as well as the enum's own, which differ for macOS.
    const auto names_system = [&](std::string_view system) {
        return system == os_rule_name(platform.os) || system == enum_name(platform.os);
    };
    // "osx-arm64" needs both halves to match, while a bare "osx" fits every architecture. Names
    // such as "x86_64" have no dash and survive the split whole.
    if (const auto halves = text::split_once(name, "-")) {
        return names_system(halves->first) && arch_name_matches(halves->second, platform.arch);
    }
    return names_system(name);
}

bool pattern_matches(std::string_view pattern, std::string_view os_version)
{
    const auto regex = Regex::compile(pattern);
    return regex && regex->found_in(os_version);
}

bool range_holds(const VersionRange& range, std::string_view os_version)
{
    // A missing bound leaves its side open, so a range with neither holds for any version.
    return (!range.min || std::is_gteq(compare_dotted(os_version, *range.min))) &&
           (!range.max || std::is_lt(compare_dotted(os_version, *range.max)));
}

bool os_rule_matches(const OsRule& rule, const Platform& platform)
{
    return (!rule.name || os_name_matches(*rule.name, platform)) &&
           (!rule.arch || arch_name_matches(*rule.arch, platform.arch)) &&
           (!rule.version || pattern_matches(*rule.version, platform.os_version)) &&
           (!rule.version_range || range_holds(*rule.version_range, platform.os_version));
}

bool features_match(const std::map<std::string, bool>& wanted, const Platform& platform)
{
    return std::ranges::all_of(wanted, [&](const auto& feature) {
        const auto actual = platform.features.find(feature.first);
        // A feature the platform does not name counts as false. A rule that wants false therefore
        // matches it, and one that wants true does not.
        return feature.second == (actual != platform.features.end() && actual->second);
    });
}

bool rule_applies(const Rule& rule, const Platform& platform)
{
    return (!rule.os || os_rule_matches(*rule.os, platform)) &&
           (!rule.features || features_match(*rule.features, platform));
}

} // namespace

Platform platform_of(const HostPlatform& host)
{
    return {.os_version = host.os_version, .os = host.os, .arch = host.game_arch};
}

Platform current_platform()
{
    return platform_of(host_platform());
}

std::string_view os_rule_name(Os os)
{
    return os == Os::macos ? "osx" : enum_name(os);
}

bool rules_allow(std::span<const Rule> rules, const Platform& platform)
{
    // With rules present the answer starts as a refusal. "Allow" followed by "disallow on osx"
    // gives true on Linux and false on a Mac; a lone "allow on osx" leaves Linux refused.
    bool allowed = rules.empty();
    for (const auto& rule : rules) {
        if (rule_applies(rule, platform)) {
            allowed = rule.action == Action::allow;
        }
    }
    return allowed;
}

} // namespace q7::meta
