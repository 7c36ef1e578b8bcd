#include "q7-os/memory.hpp"

#include <sys/sysinfo.h>

namespace q7::os {

std::uint64_t total_ram_mb()
{
    constexpr std::uint64_t assumed_mb = 8192;
    constexpr unsigned mib_shift = 20;
    struct sysinfo machine{};
    return ::sysinfo(&machine) == 0 ? (std::uint64_t{machine.totalram} * machine.mem_unit) >> mib_shift : assumed_mb;
}

} // namespace q7::os
