#pragma once

// Pictures written by libpng in any colour type and depth, for the checks to read.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace q7::skin::pictures {

struct Picture {
    std::uint32_t width = 64;
    std::uint32_t height = 64;
    int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    std::string rows; ///< Packed samples, row after row.
    std::vector<png_color> palette = {};
    std::vector<png_byte> alphas = {};
};

inline std::string written(const Picture& picture)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp self, png_bytep data, std::size_t size) {
            static_cast<std::string*>(png_get_io_ptr(self))->append(reinterpret_cast<const char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) {
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    }
    if (!picture.alphas.empty()) {
        png_set_tRNS(png, info, picture.alphas.data(), static_cast<int>(picture.alphas.size()), nullptr);
    }
    png_write_info(png, info);
    const auto row_bytes = picture.rows.size() / picture.height;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(picture.rows.data() + (y * row_bytes)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

/// Every pixel the same.
inline std::string plain_rgba(std::uint32_t width, std::uint32_t height, std::uint8_t alpha = 255)
{
    std::string rows;
    for (std::uint32_t n = 0; n < width * height; ++n) {
        rows += {'\x20', '\x40', '\x60', static_cast<char>(alpha)};
    }
    return written({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows});
}

} // namespace q7::skin::pictures
