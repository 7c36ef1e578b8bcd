// Classic .lzma streams, fed in two pieces.

#include "q7-archive/lzma.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    constexpr std::size_t limit = 1 << 20;
    std::size_t delivered = 0;
    archive::LzmaDecoder decoder(
        [&](std::string_view piece) -> Result<void> {
            delivered += piece.size();
            // Output is counted before the check, so the piece that crosses 1 MiB is the one
            // refused.
            if (delivered > limit) {
                return ErrorInfo(ErrorCode::size_mismatch, "too big");
            }
            return {};
        },
        [](std::string text) { return ErrorInfo(ErrorCode::parse, std::move(text)); });
    const auto bytes = fuzz::bytes_of(data, size);
    const auto half = bytes.size() / 2;
    // Five bytes arrive as two and then three, so the decoder must resume mid-stream. A failed
    // piece ends the run, and finish is called only after both succeed.
    if (decoder.feed(bytes.substr(0, half)) && decoder.feed(bytes.substr(half))) {
        (void)decoder.finish();
    }
    return 0;
}
