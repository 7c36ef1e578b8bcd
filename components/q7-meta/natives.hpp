#pragma once

// Which of a version's jars of native code suit a platform. Since 1.19 each is a library of its own, with a classifier
// such as "natives-windows-arm64"; before, a library has a `natives` map.

#include "q7-meta/maven.hpp"
#include "q7-meta/version_json.hpp"

#include <unordered_set>

namespace q7::meta {

/// Whether `name` is a natives jar for another architecture: by its own suffix, or because `all_names` holds a sibling
/// made for `arch`.
bool wrong_arch_natives(const Coordinate& name, Arch arch, const std::unordered_set<std::string_view>& all_names);

/// Whether `name` is a natives jar without an architecture in its classifier, and so one for x64.
bool is_x64_natives(const Coordinate& name);

/// The coordinate of the ARM build on Maven Central that can stand in for these x64 natives, where one is known.
std::optional<std::string> arm_replacement(const Coordinate& name, const Platform& platform);

/// Whether the jars of a library's `natives` map hold code for the platform's architecture.
bool natives_map_serves(std::string_view library_name, const Platform& platform);

} // namespace q7::meta
