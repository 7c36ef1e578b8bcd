// A game's output, line by line.

#include "app/core/log4j.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    auto rest = fuzz::bytes_of(data, size);
    // One parser sees all lines of an input, so state can carry between them.
    app::Log4jParser parser;
    std::vector<app::LogLine> shown;
    while (!rest.empty()) {
        const auto end = std::min(rest.find('\n'), rest.size());
        parser.feed(rest.substr(0, end), shown);
        (void)app::plain_line_level(rest.substr(0, end));
        // A last line without a newline has end equal to the size; the cap avoids removing more
        // than is left.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return 0;
}
