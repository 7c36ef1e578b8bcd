#include "q7-base/log.hpp"

#include <cstdio>
#include <cstdlib>

namespace q7::log {

void write(std::string_view line)
{
    // One call, so that the lines of different threads do not mix.
    const auto whole = std::string(line) + '\n';
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

bool timing_enabled()
{
    static const bool enabled = std::getenv("Q7_TIMING") != nullptr;
    return enabled;
}

} // namespace q7::log
