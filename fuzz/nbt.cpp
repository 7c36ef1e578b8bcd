// The game's binary format, plain or gzip-compressed.

#include "q7-world/nbt.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7::world;
    const auto root = read_nbt(q7::fuzz::bytes_of(data, size));
    if (!root) {
        return 0;
    }
    (void)(*root)["Data"]["LevelName"].text();
    // What was read is written back as it was, so writing what is read back changes nothing.
    const auto written = write_nbt(*root, Compression::none);
    const auto again = read_nbt(written);
    q7::fuzz::require(again.has_value());
    q7::fuzz::require(write_nbt(*again, Compression::none) == written);
    return 0;
}
