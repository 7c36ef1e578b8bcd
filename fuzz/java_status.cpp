// A Java server's status reply.

#include "fuzz/fuzz.hpp"
#include "q7-world/ping_replies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Filled in by the reader, so each input starts with a fresh one.
    q7::world::PingStatus status;
    (void)q7::world::read_java_status(q7::fuzz::bytes_of(data, size), status);
    return 0;
}
