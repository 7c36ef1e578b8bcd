#pragma once

// Versions as lists of numbers, and the two ways in which mods say which game versions they run on.

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace q7::pack {

using VersionParts = std::vector<std::uint32_t>;

/// The numbers before any "-", "+" or blank: "1.20.1-pre1" is 1, 20, 1. None when a piece is no number, as in "23w31a".
std::optional<VersionParts> parse_version_parts(std::string_view text);

/// From the left, a missing part counting as 0: 1.20 equals 1.20.0.
std::weak_ordering compare_version_parts(const VersionParts& a, const VersionParts& b);

// Each of these answers none when the range or the version cannot be read.

/// Forge's "[1.19],[1.20,1.21)". A bare "1.20" holds for every version that begins so.
std::optional<bool> maven_range_matches(std::string_view range, std::string_view version);
/// Fabric's ">=1.20 <1.21", "~1.20.1", "^1.19" and "1.20.x". All of the comparators must hold.
std::optional<bool> comparator_range_matches(std::string_view range, std::string_view version);

/// The first number of a Maven range or a version: 47 for "[47.1,)".
std::optional<std::uint32_t> leading_range_number(std::string_view range);

} // namespace q7::pack
