#pragma once

#include "q7-base/units.hpp"
#include "q7-model/paths.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q7::diag {

/// A mod is off when its file name ends in this.
inline constexpr std::string_view disabled_suffix = ".disabled";

/// A jar nested in a mod is read whole, so one that unpacks to more is passed over.
inline constexpr std::uint64_t max_nested_jar_bytes = 32 * MiB;
/// What the jars nested in one mod, at every level, may unpack to together; those past it are passed over.
inline constexpr std::uint64_t max_nested_total_bytes = 4 * max_nested_jar_bytes;

bool is_jar_name(std::string_view name);

/// One mod jar as the dependency graph sees it.
struct ModNode {
    /// Without any ".disabled".
    std::string file;
    /// Its own ids, its aliases and those of the jars nested in it; sorted, without repeats.
    std::vector<std::string> ids;
    /// Every id that it requires, sorted, without repeats.
    std::vector<std::string> deps;
    std::optional<std::string> name;
};

/// Never fails: a jar that cannot be read is a node with only its file name.
ModNode read_mod_node(const fs::path& jar);

} // namespace q7::diag
