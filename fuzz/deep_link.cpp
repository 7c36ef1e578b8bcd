// Links that the desktop hands to the launcher.

#include "app/links/deep_link.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto url = q7::fuzz::bytes_of(data, size);
    (void)q7::app::is_link_candidate(url);
    (void)q7::app::parse_deep_link(url);
    return 0;
}
