#pragma once

// Text is UTF-8 in `std::string`, and so are raw bytes. "Characters" are Unicode scalar values; letter case and
// character classes are ASCII unless a function says Unicode. The views that come back point into the argument.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q7::text {

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_lower(char c)
{
    return c >= 'a' && c <= 'z';
}

constexpr bool is_upper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool is_letter(char c)
{
    return is_lower(c) || is_upper(c);
}

constexpr bool is_alnum(char c)
{
    return is_letter(c) || is_digit(c);
}

constexpr bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char to_lower(char c)
{
    return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char to_upper(char c)
{
    return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
std::string capitalized(std::string_view text);
/// "memory_mb" gives "memoryMb".
std::string camel_case(std::string_view snake_case);
bool equals_ignore_case(std::string_view a, std::string_view b);
bool starts_with_ignore_case(std::string_view text, std::string_view prefix);
bool ends_with_ignore_case(std::string_view text, std::string_view suffix);

bool is_ascii(std::string_view text);
/// One or more digits, and nothing else.
bool is_digits(std::string_view text);
/// Whether a byte is neither a letter, a digit nor one of `allowed`.
bool has_char_outside(std::string_view text, std::string_view allowed);

/// Without Unicode white space at the ends.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
/// Without any of the bytes of `set` at the ends.
std::string_view trim(std::string_view text, std::string_view set);
std::string_view trim_start(std::string_view text, std::string_view set);
std::string_view trim_end(std::string_view text, std::string_view set);

/// The rest, or none when `text` does not begin (or end) so.
std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix);
std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix);

using Halves = std::pair<std::string_view, std::string_view>;
/// What lies before and after the first (or last) `separator`.
std::optional<Halves> split_once(std::string_view text, std::string_view separator);
std::optional<Halves> rsplit_once(std::string_view text, std::string_view separator);
/// Empty pieces are kept.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
/// The pieces between any of the bytes of `set`; none is empty.
std::vector<std::string_view> split_any(std::string_view text, std::string_view set);
/// At runs of ASCII white space, for texts of formats that know no other.
std::vector<std::string_view> split_whitespace(std::string_view text);
/// At runs of Unicode white space, such as the no-break space of a pasted line; none is empty.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);
/// Lines end in LF or CRLF; the last one need not.
std::vector<std::string_view> lines(std::string_view text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

template <class Pieces>
std::string join(const Pieces& pieces, std::string_view separator)
{
    std::string out;
    for (bool first = true; const auto& piece : pieces) {
        out += std::exchange(first, false) ? std::string_view() : separator;
        out += piece;
    }
    return out;
}

/// The whole of `text` as a decimal number that fits `Number`.
template <class Number>
std::optional<Number> to_number(std::string_view text)
{
    Number number{};
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    return error == std::errc() && end == text.end() ? std::optional(number) : std::nullopt;
}

bool is_valid_utf8(std::string_view bytes);
/// Each invalid sequence becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);
/// Takes the first character off `text`, which must not be empty. An invalid sequence is U+FFFD.
char32_t pop_char(std::string_view& text);
void append_char(std::string& out, char32_t c);
std::u32string to_chars(std::string_view text);
std::size_t char_count(std::string_view text);
std::string_view first_chars(std::string_view text, std::size_t count);
/// At most so many bytes, cut between characters.
std::string_view first_bytes(std::string_view text, std::size_t count);
std::string_view last_bytes(std::string_view text, std::size_t count);
std::string_view without_bom(std::string_view text);

/// The Unicode category Cc.
constexpr bool is_control(char32_t c)
{
    return c < U' ' || (c >= U'\x7f' && c <= U'\x9f');
}

bool is_unicode_space(char32_t c);
/// Alphabetic or Numeric.
bool is_unicode_alnum(char32_t c);
std::string to_unicode_lower(std::string_view text);

} // namespace q7::text
