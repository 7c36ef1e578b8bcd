// Skin and cape pictures. The first byte chooses which.

#include "fuzz/fuzz.hpp"
#include "q7-skin/png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    if (size == 0) {
        return 0;
    }
    const auto kind = data[0] % 2 == 0 ? skin::TextureKind::skin : skin::TextureKind::cape;
    const auto checked = skin::check_skin_png(fuzz::bytes_of(data + 1, size - 1), kind);
    if (checked) {
        // What passed is written afresh, and passes again as the same picture.
        const auto again = skin::check_skin_png(checked->png, kind);
        fuzz::require(again && again->png == checked->png && again->hash == checked->hash);
    }
    return 0;
}
