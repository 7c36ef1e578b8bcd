/*
 * Passes on the kernel's total, with 8192 in place of a 0.
 */
#include "q7-os/memory.hpp"

#include "q7-os/hardware.hpp"

namespace q7::os {

std::uint64_t total_ram_mb()
{
    constexpr std::uint64_t assumed_mb = 8192;
    const auto total_mb = physical_memory().total_mb;
    return total_mb == 0 ? assumed_mb : total_mb;
}

} // namespace q7::os
