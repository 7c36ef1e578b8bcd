#pragma once

#include "q7-base/error.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace q7::skin {

enum class TextureKind { skin, cape };

/// A picture that passed `check_skin_png`, written afresh as 8-bit RGBA.
struct CheckedPng {
    std::string png;
    std::string hash; ///< The SHA-256 of `png` in lower-case hexadecimal: the texture's name everywhere.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool legacy = false; ///< A skin in the old 64×32 layout.
};

/// The largest picture file that is looked at.
inline constexpr std::size_t max_texture_bytes = 256 * 1024;

/// Every skin or cape that enters the launcher passes here. The size and the header are checked before anything is
/// decoded, and the decoder may allocate at most 4 MiB, so a crafted file costs little. Two files that show the same
/// pixels give the same bytes and hash, whatever their colour type, depth or compression. The error's `reason` is
/// tooBig, notPng, badPng, badSize or emptyImage.
Result<CheckedPng> check_skin_png(std::string_view bytes, TextureKind kind);

std::string png_sha256_hex(std::string_view bytes);

/// Writes RGBA pixels, four bytes each and row by row, as a PNG. The same pixels always give the same bytes.
Result<std::string> encode_rgba_png(std::string_view pixels, std::uint32_t width, std::uint32_t height);

} // namespace q7::skin
