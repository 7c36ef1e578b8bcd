// The head of a request to the local skin server.

#include "fuzz/fuzz.hpp"
#include "q7-skin/ygg_server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    const auto head = skin::parse_ygg_head(fuzz::bytes_of(data, size));
    if (head) {
        (void)skin::ygg_request_of(*head, "{}");
    }
    return 0;
}
