/*
 * Converts between UTF-8, UTF-16 and the Modified UTF-8 that Java stores. Both directions work on
 * UTF-16 units, since Modified UTF-8 encodes each unit by itself: a character above U+FFFF is two
 * surrogates of three bytes each, not one sequence of four. Decoding gathers units and then joins
 * the surrogate pairs; encoding splits characters into units and writes each.
 */
#include "q7-world/java_string.hpp"

#include "q7-base/text.hpp"

#include <bit>

namespace q7::world {
namespace {

constexpr char32_t first_supplementary = 0x10000;
constexpr char16_t high_surrogates = 0xD800;
constexpr char16_t low_surrogates = 0xDC00;
constexpr unsigned surrogate_bits = 10;
constexpr unsigned surrogate_mask = (1U << surrogate_bits) - 1;
/// How every encoded surrogate begins.
constexpr char surrogate_lead = '\xED';

// The low ten bits are payload, so clearing them leaves the kind of surrogate.
bool is_surrogate(char16_t unit, char16_t kind)
{
    return (unit & ~surrogate_mask) == kind;
}

std::u16string units_of(char32_t c)
{
    if (c < first_supplementary) {
        return {static_cast<char16_t>(c)};
    }
    // U+1F600 becomes 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
    // 0xDE00.
    c -= first_supplementary;
    return {static_cast<char16_t>(high_surrogates | (c >> surrogate_bits)),
            static_cast<char16_t>(low_surrogates | (c & surrogate_mask))};
}

std::string from_utf16(std::u16string_view units)
{
    std::string out;
    for (std::size_t at = 0; at < units.size(); ++at) {
        char32_t c = units[at];
        if (is_surrogate(units[at], high_surrogates) && at + 1 < units.size() &&
            is_surrogate(units[at + 1], low_surrogates)) {
            // `++at` also steps over the low half, so that the loop does not read it again as a
            // unit of its own.
            c = first_supplementary + ((c & surrogate_mask) << surrogate_bits) + (units[++at] & surrogate_mask);
        }
        text::append_char(out, c);
    }
    return out;
}

std::string encode_unit(char16_t unit)
{
    const auto trail = [&](int shift) { return static_cast<char>(0x80 | ((unit >> shift) & 0x3F)); };
    // Zero is left to the two-byte form below and becomes C0 80, so encoded text never holds a
    // zero byte.
    if (unit != 0 && unit < 0x80) {
        return {static_cast<char>(unit)};
    }
    if (unit < 0x800) {
        return {static_cast<char>(0xC0 | (unit >> 6)), trail(0)};
    }
    return {static_cast<char>(0xE0 | (unit >> 12)), trail(6), trail(0)};
}

} // namespace

std::u16string to_utf16(std::string_view text)
{
    std::u16string units;
    while (!text.empty()) {
        units += units_of(text::pop_char(text));
    }
    return units;
}

std::optional<std::string> decode_mutf8(std::string_view bytes)
{
    // Plain UTF-8 needs no conversion. The lead byte also begins U+D000 to U+D7FF, and such text
    // merely takes the longer way.
    if (!bytes.contains(surrogate_lead) && text::is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    std::u16string units;
    while (!bytes.empty()) {
        const auto lead = static_cast<unsigned char>(bytes.front());
        // The leading one bits give the length: none for a single byte, two or three for a
        // sequence of that many. Exactly one marks a trailing byte, which cannot come first.
        const auto ones = static_cast<std::size_t>(std::countl_one(lead));
        const auto length = std::max<std::size_t>(ones, 1);
        if (ones == 1 || length > 3 || length > bytes.size()) {
            return std::nullopt;
        }
        // Keeps the payload bits of the lead. For C3 A9 the mask is 0x1F, which leaves 3, and the
        // next byte makes it 0xE9.
        unsigned unit = lead & (0x7FU >> ones);
        for (const char trail : bytes.substr(1, length - 1)) {
            unit = (unit << 6) | (trail & 0x3F);
        }
        units += static_cast<char16_t>(unit);
        bytes.remove_prefix(length);
    }
    return from_utf16(units);
}

std::string encode_mutf8(std::string_view text, std::size_t limit)
{
    std::string out;
    while (!text.empty()) {
        std::string encoded;
        for (const char16_t unit : units_of(text::pop_char(text))) {
            encoded += encode_unit(unit);
        }
        // Checked for the whole character, so a surrogate pair is never cut in half. The first
        // character that does not fit ends the text, even if a shorter one follows.
        if (out.size() + encoded.size() > limit) {
            break;
        }
        out += encoded;
    }
    return out;
}

} // namespace q7::world
