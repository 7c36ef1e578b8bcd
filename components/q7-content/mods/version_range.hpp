#pragma once

// Mod versions and ranges of them, as the maker's catalog writes them.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace q7::content {

/// A number, or a text in lower case. Every number is less than every text.
using VersionPart = std::variant<std::uint64_t, std::string>;

struct ModVersion {
    std::vector<VersionPart> release;
    std::optional<std::vector<VersionPart>> pre;
};

/// "v1.20.1-rc.1+build.5". None when it does not begin with a digit.
std::optional<ModVersion> parse_mod_version(std::string_view text);

/// 1.2 equals 1.2.0, and a release is greater than its pre-releases.
std::weak_ordering compare_mod_versions(const ModVersion& a, const ModVersion& b);

enum class RangeMatch { yes, no, unreadable };

/// `range` is Maven's intervals, "[1.0,2.0),[3.0,)", or npm's comparators, ">=1.0 <2.0 || ^3 || 4.x". One piece that
/// cannot be read makes the whole answer `unreadable`.
RangeMatch range_matches(std::string_view version, std::string_view range);

} // namespace q7::content
