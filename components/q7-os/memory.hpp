#pragma once

#include <cstdint>

namespace q7::os {

/// The machine's physical memory in MiB; 8192 when the system does not tell.
std::uint64_t total_ram_mb();

} // namespace q7::os
