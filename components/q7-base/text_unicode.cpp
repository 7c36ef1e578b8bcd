/*
 * Decodes UTF-8 one code point at a time and builds checking, repair, cutting, trimming and
 * splitting on that step. Popping shortens the caller's view, so a loop runs until its view is
 * empty; damaged bytes come out as U+FFFD instead of ending it. Functions that return a
 * `string_view` point into the text they were given, which must outlive the result. ICU supplies
 * the character properties and the lowercasing of text that is not ASCII.
 */
#include "q7-base/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

namespace q7::text {
namespace {

constexpr char32_t replacement_char = U'\uFFFD';

/// Like `pop_char`, but none for an invalid sequence.
std::optional<char32_t> pop_valid_char(std::string_view& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Capping at the longest sequence, four bytes, keeps the cast to 32 bits in range however long
    // the text is.
    const auto available = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), U8_MAX_LENGTH));
    std::int32_t length = 0;
    UChar32 c = 0;
    // `text` must not be empty, because `U8_NEXT` reads the first byte before it looks at the
    // limit. On a bad sequence it sets `c` below zero but still moves on, so loops make progress.
    U8_NEXT(bytes, length, available, c); // NOLINT(bugprone-*)
    text.remove_prefix(length);
    return c < 0 ? std::nullopt : std::optional(static_cast<char32_t>(c));
}

bool splits_char(std::string_view text, std::size_t at)
{
    return at > 0 && at < text.size() && U8_IS_TRAIL(text[at]);
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    if (is_ascii(bytes)) {
        return true;
    }
    while (!bytes.empty()) {
        if (!pop_valid_char(bytes)) {
            return false;
        }
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes)
{
    if (is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    while (!bytes.empty()) {
        append_char(out, pop_char(bytes));
    }
    return out;
}

char32_t pop_char(std::string_view& text)
{
    return pop_valid_char(text).value_or(replacement_char);
}

void append_char(std::string& out, char32_t c)
{
    // `U8_APPEND_UNSAFE` checks nothing, so surrogates and values above U+10FFFF must be replaced
    // first.
    const auto scalar = c > UCHAR_MAX_VALUE || U_IS_SURROGATE(c) ? replacement_char : c;
    std::array<char, U8_MAX_LENGTH> bytes{};
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, scalar);
    out.append(bytes.data(), length);
}

std::u32string to_chars(std::string_view text)
{
    std::u32string chars;
    while (!text.empty()) {
        chars += pop_char(text);
    }
    return chars;
}

std::size_t char_count(std::string_view text)
{
    std::size_t count = 0;
    for (; !text.empty(); ++count) {
        pop_char(text);
    }
    return count;
}

std::string_view first_chars(std::string_view text, std::size_t count)
{
    auto rest = text;
    for (; count > 0 && !rest.empty(); --count) {
        pop_char(rest);
    }
    // `rest` stays a suffix of `text`, so the difference in size is what was popped. For "héllo"
    // and 2, three of six bytes remain, which gives "hé".
    return text.substr(0, text.size() - rest.size());
}

std::string_view first_bytes(std::string_view text, std::size_t count)
{
    // Steps back to the start of a character: "aé" has three bytes, and a count of 2 falls inside
    // "é" and becomes 1. A count beyond the end passes through, and `substr` limits it.
    while (splits_char(text, count)) {
        --count;
    }
    return text.substr(0, count);
}

std::string_view last_bytes(std::string_view text, std::size_t count)
{
    auto start = text.size() - std::min(count, text.size());
    // Moves forward, so the result may be shorter than `count` but not longer: the last 1 byte of
    // "aé" gives an empty view.
    while (splits_char(text, start)) {
        ++start;
    }
    return text.substr(start);
}

std::string_view without_bom(std::string_view text)
{
    return strip_prefix(text, "\uFEFF").value_or(text);
}

std::string_view trim(std::string_view text)
{
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text)
{
    // `rest` is already past the character when it is tested, so `text` follows only after a
    // space.
    for (auto rest = text; !rest.empty() && is_unicode_space(pop_char(rest));) {
        text = rest;
    }
    return text;
}

std::string_view trim_end(std::string_view text)
{
    while (!text.empty()) {
        const auto before = first_bytes(text, text.size() - 1);
        auto last = text.substr(before.size());
        // A space followed by a stray trail byte is cut off as one tail. Bytes left in `last` show
        // this, and the tail is kept.
        if (!is_unicode_space(pop_char(last)) || !last.empty()) {
            break;
        }
        text = before;
    }
    return text;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text)
{
    std::vector<std::string_view> pieces;
    // Trimming before each round means that a piece has at least one character, so runs of spaces
    // yield no empty pieces.
    for (text = trim_start(text); !text.empty(); text = trim_start(text)) {
        auto rest = text;
        // `next` runs one character ahead, which leaves `rest` in front of the space that ends the
        // piece.
        for (auto next = rest; !next.empty() && !is_unicode_space(pop_char(next));) {
            rest = next;
        }
        pieces.push_back(text.substr(0, text.size() - rest.size()));
        text = rest;
    }
    return pieces;
}

bool is_unicode_space(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool is_unicode_alnum(char32_t c)
{
    const auto code = static_cast<UChar32>(c);
    // The mask covers all number categories, so "½" and "Ⅷ" count as well as decimal digits.
    return u_isUAlphabetic(code) != 0 || (U_GET_GC_MASK(code) & U_GC_N_MASK) != 0;
}

std::string to_unicode_lower(std::string_view text)
{
    if (is_ascii(text)) {
        return to_lower(text);
    }
    std::string out;
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "I" into a dotless "ı".
    return icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
}

} // namespace q7::text
