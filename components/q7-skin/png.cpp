#include "q7-skin/png.hpp"

#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"

#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace q7::skin {
namespace {

constexpr std::size_t decoder_allocation_limit = 4 * 1024 * 1024;
constexpr std::size_t signature_and_header_bytes = 8 + 25;
constexpr std::uint32_t largest_side = 64;
constexpr std::size_t rgba_bytes = 4;
constexpr std::size_t largest_decoded = std::size_t{largest_side} * largest_side * rgba_bytes;

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct KindSizes {
    std::array<Size, 2> allowed;
    std::string_view text;
};

KindSizes sizes_of(TextureKind kind)
{
    if (kind == TextureKind::skin) {
        return {{{{64, 64}, {64, 32}}}, "skin: 64×64 hoặc 64×32"};
    }
    return {{{{64, 32}, {22, 17}}}, "cape: 64×32 hoặc 22×17"};
}

ErrorInfo refused(std::string_view reason, std::string message)
{
    return ErrorInfo(ErrorCode::unsupported, std::move(message)).with_detail("reason", std::string(reason));
}

ErrorInfo broken(std::string_view decoder_text)
{
    return refused("badPng", fmt::format("PNG hỏng: {}", decoder_text));
}

std::uint32_t big_endian_u32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (const char byte : bytes.substr(0, 4)) {
        value = (value << 8U) | static_cast<unsigned char>(byte);
    }
    return value;
}

// The decoder's own state. libpng reports errors by longjmp, so what lives across it is plain data.
struct Decoder {
    std::string_view input;
    std::size_t offset = 0;
    std::size_t allocated = 0;
    std::array<char, 256> message{};
};

struct Decoded {
    Size size;
    int colour_type = 0;
    int depth = 0;
    std::size_t row_bytes = 0;
};

enum class Outcome { decoded, broken, size_mismatch, too_large };

Decoder& decoder_of(png_const_structrp png, void* pointer)
{
    (void)png;
    return *static_cast<Decoder*>(pointer);
}

void on_error(png_structp png, png_const_charp text)
{
    auto& decoder = decoder_of(png, png_get_error_ptr(png));
    std::snprintf(decoder.message.data(), decoder.message.size(), "%s", text);
    png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*text*/) {}

void on_read(png_structp png, png_bytep out, std::size_t count)
{
    auto& decoder = decoder_of(png, png_get_io_ptr(png));
    if (count > decoder.input.size() - decoder.offset) {
        png_error(png, "unexpected end of file");
    }
    std::memcpy(out, decoder.input.data() + decoder.offset, count);
    decoder.offset += count;
}

// Each block carries its size in front, so that the decoder's total stays under the limit.
png_voidp on_malloc(png_structp png, png_alloc_size_t size)
{
    auto& decoder = decoder_of(png, png_get_mem_ptr(png));
    if (size > decoder_allocation_limit - decoder.allocated) {
        return nullptr;
    }
    auto* const block = static_cast<std::max_align_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(static_cast<void*>(block), &size, sizeof size);
    decoder.allocated += size;
    return block + 1;
}

void on_free(png_structp png, png_voidp pointer)
{
    if (pointer == nullptr) {
        return;
    }
    auto& decoder = decoder_of(png, png_get_mem_ptr(png));
    auto* const block = static_cast<std::max_align_t*>(pointer) - 1;
    png_alloc_size_t size = 0;
    std::memcpy(&size, static_cast<void*>(block), sizeof size);
    decoder.allocated -= size;
    std::free(block);
}

/// Decodes into `pixels`, which holds `largest_decoded` bytes, normalised to 8-bit samples.
Outcome decode(Decoder& decoder, Size expected, unsigned char* pixels, Decoded& decoded)
{
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &decoder, on_error, on_warning, &decoder, on_malloc, on_free);
    if (png == nullptr) {
        std::snprintf(decoder.message.data(), decoder.message.size(), "out of memory");
        return Outcome::broken;
    }
    png_infop info = png_create_info_struct(png);
    volatile auto outcome = Outcome::broken;
    // NOLINTNEXTLINE(cert-err52-cpp): libpng's only way to report an error
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return outcome;
    }
    png_set_read_fn(png, &decoder, on_read);
    png_set_chunk_malloc_max(png, decoder_allocation_limit);
    // By default a damaged ancillary chunk is only skipped: a damaged file is refused whole.
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    decoded.size = {png_get_image_width(png, info), png_get_image_height(png, info)};
    if (decoded.size != expected) {
        outcome = Outcome::size_mismatch;
        png_error(png, "size");
    }
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    decoded.colour_type = png_get_color_type(png, info);
    decoded.depth = png_get_bit_depth(png, info);
    decoded.row_bytes = png_get_rowbytes(png, info);
    if (decoded.row_bytes == 0 || decoded.row_bytes * decoded.size.height > largest_decoded) {
        outcome = Outcome::too_large;
        png_error(png, "size");
    }
    std::array<png_bytep, largest_side> rows{};
    for (std::uint32_t y = 0; y < decoded.size.height; ++y) {
        rows.at(y) = pixels + (y * decoded.row_bytes);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::decoded;
}

std::string_view depth_name(int depth)
{
    switch (depth) {
    case 1:
        return "One";
    case 2:
        return "Two";
    case 4:
        return "Four";
    case 8:
        return "Eight";
    default:
        return "Sixteen";
    }
}

Result<std::string> to_rgba(const unsigned char* pixels, const Decoded& decoded)
{
    std::size_t channels = 0;
    switch (decoded.colour_type) {
    case PNG_COLOR_TYPE_GRAY:
        channels = 1;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    default:
        return refused("badPng", "bảng màu chưa được mở rộng");
    }
    std::string rgba;
    rgba.reserve(std::size_t{decoded.size.width} * decoded.size.height * rgba_bytes);
    for (std::uint32_t y = 0; y < decoded.size.height; ++y) {
        const auto* row = pixels + (y * decoded.row_bytes);
        for (std::uint32_t x = 0; x < decoded.size.width; ++x, row += channels) {
            const bool grey = channels <= 2;
            const bool alpha = channels == 2 || channels == 4;
            rgba += static_cast<char>(row[0]);
            rgba += static_cast<char>(grey ? row[0] : row[1]);
            rgba += static_cast<char>(grey ? row[0] : row[2]);
            rgba += static_cast<char>(alpha ? row[channels - 1] : 0xFF);
        }
    }
    return rgba;
}

bool wholly_transparent(std::string_view rgba)
{
    for (std::size_t alpha = rgba_bytes - 1; alpha < rgba.size(); alpha += rgba_bytes) {
        if (rgba[alpha] != 0) {
            return false;
        }
    }
    return true;
}

Result<Size> check_header(std::string_view bytes, TextureKind kind)
{
    if (bytes.size() > max_texture_bytes) {
        return refused("tooBig", fmt::format("PNG quá lớn: {} byte (tối đa {} byte)", bytes.size(), max_texture_bytes))
            .with_detail("bytes", std::to_string(bytes.size()));
    }
    if (bytes.size() < signature_and_header_bytes || !starts_as_png(bytes)) {
        return refused("notPng", "không phải tệp PNG");
    }
    if (bytes.substr(12, 4) != "IHDR") {
        return refused("badPng", "PNG thiếu IHDR ở đầu");
    }
    const Size size{big_endian_u32(bytes.substr(16)), big_endian_u32(bytes.substr(20))};
    const auto [allowed, text] = sizes_of(kind);
    if (std::ranges::find(allowed, size) == allowed.end()) {
        return refused("badSize", fmt::format("kích thước {}×{} không hợp lệ ({})", size.width, size.height, text))
            .with_detail("width", std::to_string(size.width))
            .with_detail("height", std::to_string(size.height));
    }
    return size;
}

} // namespace

Result<CheckedPng> check_skin_png(std::string_view bytes, TextureKind kind)
{
    const auto size = TRY(check_header(bytes, kind));
    Decoder decoder{.input = bytes};
    Decoded decoded;
    std::array<unsigned char, largest_decoded> pixels{};
    switch (decode(decoder, size, pixels.data(), decoded)) {
    case Outcome::decoded:
        break;
    case Outcome::broken:
        return broken(decoder.message.data());
    case Outcome::size_mismatch:
        return refused("badPng", "IHDR mâu thuẫn");
    case Outcome::too_large:
        return refused("badPng", "PNG quá lớn để giải mã");
    }
    if (decoded.depth != 8) {
        return refused("badPng", fmt::format("độ sâu màu {} sau chuẩn hoá", depth_name(decoded.depth)));
    }
    const auto rgba = TRY(to_rgba(pixels.data(), decoded));
    if (wholly_transparent(rgba)) {
        return refused("emptyImage", "ảnh trong suốt hoàn toàn");
    }
    auto png = TRY(encode_rgba_png(rgba, size.width, size.height));
    auto hash = png_sha256_hex(png);
    const bool legacy = kind == TextureKind::skin && size.width == 2 * size.height;
    return CheckedPng{std::move(png), std::move(hash), size.width, size.height, legacy};
}

std::string png_sha256_hex(std::string_view bytes)
{
    return digest_hex(Algorithm::sha256, bytes);
}

Result<std::string> encode_rgba_png(std::string_view pixels, std::uint32_t width, std::uint32_t height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const auto write = [&](void* out, png_alloc_size_t& size) {
        return png_image_write_to_memory(&image, out, &size, 0, pixels.data(), 0, nullptr) != 0;
    };
    png_alloc_size_t size = 0;
    std::string png;
    if (write(nullptr, size)) {
        png.resize(size);
        if (write(png.data(), size)) {
            png.resize(size);
            return png;
        }
    }
    auto error = ErrorInfo(ErrorCode::other, fmt::format("PNG encoding: {}", image.message));
    png_image_free(&image);
    return error;
}

} // namespace q7::skin
