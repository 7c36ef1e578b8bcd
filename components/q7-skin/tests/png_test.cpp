#include "q7-skin/png.hpp"
#include "q7-skin/tests/pictures.hpp"
#include "tests/support/expect.hpp"

namespace q7::skin {
namespace {

using namespace std::literals;

using pictures::plain_rgba;
using pictures::written;
using q7::test::must;

/// The two colours of a striped skin, as RGBA, as a palette with transparency and as 16-bit RGBA.
struct Stripes {
    static bool red(std::uint32_t x) { return x % 2 == 0; }

    static std::string rgba8()
    {
        std::string rows;
        for (std::uint32_t n = 0; n < 64 * 64; ++n) {
            rows += red(n % 64) ? std::string{'\xff', 0, 0, '\xff'} : std::string{0, 0, '\xff', '\x80'};
        }
        return written({.rows = rows});
    }

    static std::string palette()
    {
        std::string rows;
        for (std::uint32_t n = 0; n < 64 * 64; ++n) {
            rows += red(n % 64) ? '\0' : '\1';
        }
        return written({64, 64, PNG_COLOR_TYPE_PALETTE, 8, rows, {{255, 0, 0}, {0, 0, 255}}, {255, 128}});
    }

    static std::string rgba16()
    {
        std::string rows;
        for (std::uint32_t n = 0; n < 64 * 64; ++n) {
            rows += red(n % 64) ? std::string{'\xff', '\xff', 0, 0, 0, 0, '\xff', '\xff'}
                                : std::string{0, 0, 0, 0, '\xff', '\xff', '\x80', '\x80'};
        }
        return written({64, 64, PNG_COLOR_TYPE_RGB_ALPHA, 16, rows});
    }
};

TEST(SkinPng, AcceptsTheLayoutsOfEachKind)
{
    struct Case {
        std::uint32_t width, height;
        TextureKind kind;
        std::string_view refusal; ///< Empty where the picture passes.
        bool legacy = false;
    };
    const Case cases[] = {
        {64, 64, TextureKind::skin, ""},
        {64, 32, TextureKind::skin, "", true},
        {64, 32, TextureKind::cape, ""},
        {22, 17, TextureKind::cape, ""},
        {22, 17, TextureKind::skin, "kích thước 22×17 không hợp lệ (skin: 64×64 hoặc 64×32)"},
        {64, 64, TextureKind::cape, "kích thước 64×64 không hợp lệ (cape: 64×32 hoặc 22×17)"},
        {128, 128, TextureKind::skin,
         "kích thước 128×128 không hợp lệ (skin: 64×64 hoặc 64×32) | height=128 | "
         "reason=badSize | width=128"},
    };
    for (const auto& [width, height, kind, refusal, legacy] : cases) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const auto checked = check_skin_png(plain_rgba(width, height), kind);
        if (refusal.empty()) {
            ASSERT_OK(checked);
            EXPECT_EQ(checked->legacy, legacy);
            EXPECT_EQ(checked->width, width);
        } else {
            EXPECT_FAILS(checked, ErrorCode::unsupported, refusal);
        }
    }
}

TEST(SkinPng, TheSamePixelsAreOneTextureWhateverTheirEncoding)
{
    const auto checked = must(check_skin_png(Stripes::rgba8(), TextureKind::skin));
    EXPECT_EQ(checked.hash, png_sha256_hex(checked.png));
    EXPECT_EQ(must(check_skin_png(Stripes::palette(), TextureKind::skin)).hash, checked.hash);
    EXPECT_EQ(must(check_skin_png(Stripes::rgba16(), TextureKind::skin)).hash, checked.hash);
    EXPECT_EQ(must(check_skin_png(checked.png, TextureKind::skin)).hash, checked.hash);

    // One bit of grey widens to 0 and 255.
    const auto grey =
        must(check_skin_png(written({64, 32, PNG_COLOR_TYPE_GRAY, 1, std::string(8 * 32, '\x55')}), TextureKind::cape));
    std::string white_black;
    for (int n = 0; n < 64 * 32 / 2; ++n) {
        white_black += "\0\0\0\xff\xff\xff\xff\xff"sv;
    }
    EXPECT_EQ(
        grey.hash,
        must(check_skin_png(written({64, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, white_black}), TextureKind::cape)).hash);
}

TEST(SkinPng, RefusesWhatIsNoUsablePicture)
{
    const auto good = plain_rgba(64, 64);
    auto padded = good + std::string(max_texture_bytes - good.size(), '\0');
    EXPECT_OK(check_skin_png(padded, TextureKind::skin)) << "bytes after the end are not read";
    padded += '\0';
    auto damaged = good;
    damaged[29] ^= 1;         // the header's checksum
    auto damaged_text = good; // an ancillary chunk, which decoders may skip, with a wrong checksum
    damaged_text.insert(33, "\0\0\0\x03tEXta\0b\0\0\0\0"sv);
    auto leading = good;
    leading.insert(8, "\0\0\0\0tEXt\0\0\0\0"sv);

    const std::pair<std::string, std::string_view> cases[] = {
        {padded, "PNG quá lớn: 262145 byte (tối đa 262144 byte) | bytes=262145 | reason=tooBig"},
        {good.substr(0, 32), "không phải tệp PNG | reason=notPng"},
        {"GIF89a" + good.substr(6), "không phải tệp PNG"},
        {leading, "PNG thiếu IHDR ở đầu | reason=badPng"},
        {damaged, "PNG hỏng: IHDR: CRC error | reason=badPng"},
        {damaged_text, "PNG hỏng: tEXt: CRC error | reason=badPng"},
        {good.substr(0, good.size() - 20), "PNG hỏng: "},
        {plain_rgba(64, 64, 0), "ảnh trong suốt hoàn toàn | reason=emptyImage"},
    };
    for (const auto& [bytes, refusal] : cases) {
        EXPECT_FAILS(check_skin_png(bytes, TextureKind::skin), ErrorCode::unsupported, refusal);
    }
    EXPECT_OK(check_skin_png(plain_rgba(64, 64, 1), TextureKind::skin));
}

} // namespace
} // namespace q7::skin
