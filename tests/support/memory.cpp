#include "tests/support/memory.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

namespace q7::test {
namespace {

/// The highest resident size of this process so far, in KiB.
std::uint64_t peak_resident_kib()
{
    constexpr std::string_view field = "VmHWM:";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stoull(line.substr(field.size()));
        }
    }
    return 0;
}

} // namespace

std::uint64_t peak_growth_mib(const std::function<void()>& work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto before = peak_resident_kib();
    work();
    // The kernel's counts lag by a few pages, so the peak may read as a little below where it started.
    return (std::max(peak_resident_kib(), before) - before) / 1024;
}

} // namespace q7::test
