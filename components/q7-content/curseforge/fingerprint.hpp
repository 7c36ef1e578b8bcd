#pragma once

#include "q7-base/error.hpp"

#include <cstdint>

namespace q7::content {

/// The number by which CurseForge knows a file: MurmurHash2, with seed 1, of its bytes less blanks, tabs and line ends.
Result<std::uint32_t> cf_fingerprint(const fs::path& path);

} // namespace q7::content
