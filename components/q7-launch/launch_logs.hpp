#pragma once

#include "q7-base/error.hpp"

#include <cstddef>
#include <string_view>

// An instance's folder of launch logs holds one `<stamp>.log` per start of its game, and what else that start wrote
// beside it under the same stamp.

namespace q7::launch {

/// How a start's local time names its files: "20250101-120000".
inline constexpr const char* launch_stamp_format = "%Y%m%d-%H%M%S";

/// The starts whose logs an instance keeps, this one included: enough to look back on a bisect or a week of play.
inline constexpr std::size_t kept_launch_logs = 40;

/// Removes the files of all but the newest `keep` starts from the folder; files not named by a start stay.
void prune_launch_logs(const fs::path& dir, std::size_t keep);

} // namespace q7::launch
