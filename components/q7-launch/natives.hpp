#pragma once

#include "q7-meta/launch_plan.hpp"

#include <span>
#include <stop_token>

namespace q7::launch {

/// Unpacks the native libraries of `jars`, which lie below `shared_dir`, into `natives_dir`.
Result<void> extract_natives(const fs::path& shared_dir, std::span<const meta::NativeJar> jars,
                             const fs::path& natives_dir, const std::stop_token& stop);

} // namespace q7::launch
