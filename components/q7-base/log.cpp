#include "q7-base/log.hpp"

#include <cstdio>
#include <cstdlib>

namespace q7::log {

void write(std::string_view line, Stream stream)
{
    // One call, so that the lines of different threads do not mix.
    const auto whole = std::string(line) + '\n';
    auto* file = stream == Stream::output ? stdout : stderr;
    std::fwrite(whole.data(), 1, whole.size(), file);
    if (stream == Stream::output) {
        std::fflush(file);
    }
}

bool timing_enabled()
{
    static const bool enabled = std::getenv("Q7_TIMING") != nullptr;
    return enabled;
}

} // namespace q7::log
