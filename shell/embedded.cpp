/*
 * Looks up an embedded file by exact path and unpacks its Brotli data in one call, giving nothing
 * if either step fails.
 */
#include "shell/embedded.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace q7::shell {

std::optional<std::string> read_embedded(std::span<const EmbeddedFile> files, std::string_view path)
{
    const auto file = std::ranges::find(files, path, &EmbeddedFile::path);
    if (file == files.end()) {
        return std::nullopt;
    }
    std::string bytes(file->size, '\0');
    // Passed in as the room available and overwritten with the bytes written; too little room
    // makes decoding fail.
    std::size_t size = bytes.size();
    const auto outcome =
        BrotliDecoderDecompress(file->brotli.size(), reinterpret_cast<const std::uint8_t*>(file->brotli.data()), &size,
                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (outcome != BROTLI_DECODER_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace q7::shell
