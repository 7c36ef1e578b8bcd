#pragma once

#include "q7-model/platform.hpp"
#include "q7-model/rel_path.hpp"

#include <array>
#include <stop_token>
#include <string_view>

// The archives that Java builds come in.

namespace q7::java {

/// The kinds of package, the smaller and preferred one first.
inline constexpr std::array<std::string_view, 2> java_images{"jre", "jdk"};

/// How the services that list packages name a system.
std::string_view service_os_name(Os os);

/// Whether the name ends as that of a zip or a tar.gz does.
bool is_java_package_name(std::string_view name);

/// Unpacks what the archive's top folder holds into `destination`. A link becomes a copy of the file that it names,
/// when that came before it. Nothing is written outside `destination`.
Result<void> extract_java_package(const fs::path& archive, const fs::path& destination, const std::stop_token& stop);

/// Whether a link at `link` with the text `target` stays inside the folder that `link` is relative to.
bool link_stays_inside(const RelPath& link, std::string_view target);

} // namespace q7::java
