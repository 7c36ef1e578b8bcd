// gzip streams.

#include "q7-archive/gzip.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    constexpr std::uint64_t limit = 1 << 20;
    const auto content = archive::gunzip(fuzz::bytes_of(data, size), limit);
    // Failing is allowed, but content that does come back may not exceed 1,048,576 bytes.
    fuzz::require(!content || content->size() <= limit);
    return 0;
}
