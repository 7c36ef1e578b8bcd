/*
 * Implements the byte-wise text helpers: ASCII case, trimming, splitting and replacing. Splitting
 * functions return views into the caller's text, which must outlive them; functions that change
 * text return new strings. The larger ones build on the smaller: split() repeats split_once(),
 * lines() and replace_all() start from split(), and camel_case() from split_any().
 */
#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::text {
namespace {

constexpr auto npos = std::string_view::npos;

// The type of `map` also picks the overload: passing to_lower or to_upper here selects the version
// for a single char.
std::string mapped(std::string_view text, char (*map)(char))
{
    std::string out(text);
    std::ranges::transform(out, out.begin(), map);
    return out;
}

// `gap` is the length of the separator to skip: "a=b" with `at` 1 and `gap` 1 gives "a" and "b".
std::optional<Halves> split_at(std::string_view text, std::size_t at, std::size_t gap)
{
    return at == npos ? std::nullopt : std::optional(Halves(text.substr(0, at), text.substr(at + gap)));
}

} // namespace

std::string to_lower(std::string_view text)
{
    return mapped(text, to_lower);
}

std::string to_upper(std::string_view text)
{
    return mapped(text, to_upper);
}

std::string capitalized(std::string_view text)
{
    std::string out(text);
    if (!out.empty()) {
        out.front() = to_upper(out.front());
    }
    return out;
}

std::string camel_case(std::string_view snake_case)
{
    std::string out;
    // split_any() yields no empty words, so stray underscores vanish: "_a__b" gives "aB".
    for (const auto word : split_any(snake_case, "_")) {
        out += out.empty() ? std::string(word) : capitalized(word);
    }
    return out;
}

bool equals_ignore_case(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return to_lower(x) == to_lower(y); });
}

bool starts_with_ignore_case(std::string_view text, std::string_view prefix)
{
    // substr() stops at the end of a shorter text; the lengths then differ and the comparison is
    // false.
    return equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignore_case(std::string_view text, std::string_view suffix)
{
    // The size check must come first, or the subtraction would wrap around and substr() would
    // throw.
    return text.size() >= suffix.size() && equals_ignore_case(text.substr(text.size() - suffix.size()), suffix);
}

bool is_ascii(std::string_view text)
{
    // No early exit: this way the compiler checks many bytes at once.
    unsigned char bits = 0;
    for (const char c : text) {
        bits |= static_cast<unsigned char>(c);
    }
    // One byte of 0x80 or above leaves the top bit set in `bits`. Empty text counts as ASCII.
    return bits < 0x80;
}

bool is_digits(std::string_view text)
{
    // all_of() is true for empty text, hence the separate check.
    return !text.empty() && std::ranges::all_of(text, is_digit);
}

bool has_char_outside(std::string_view text, std::string_view allowed)
{
    return !std::ranges::all_of(text, [&](char c) { return is_alnum(c) || allowed.contains(c); });
}

std::string_view trim(std::string_view text, std::string_view set)
{
    return trim_end(trim_start(text, set), set);
}

std::string_view trim_start(std::string_view text, std::string_view set)
{
    // When every byte is in `set`, the search gives npos; min() turns that into the size, as
    // substr(npos) would throw.
    return text.substr(std::min(text.find_first_not_of(set), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view set)
{
    // Here npos is wanted: npos + 1 wraps to 0, so text made only of `set` becomes empty.
    return text.substr(0, text.find_last_not_of(set) + 1);
}

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix) ? std::optional(text.substr(prefix.size())) : std::nullopt;
}

std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix) ? std::optional(text.substr(0, text.size() - suffix.size())) : std::nullopt;
}

std::optional<Halves> split_once(std::string_view text, std::string_view separator)
{
    return split_at(text, text.find(separator), separator.size());
}

std::optional<Halves> rsplit_once(std::string_view text, std::string_view separator)
{
    return split_at(text, text.rfind(separator), separator.size());
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> pieces;
    // An empty separator would be found at offset 0 for ever, so it is never searched for and the
    // text stays one piece.
    while (const auto halves = separator.empty() ? std::nullopt : split_once(text, separator)) {
        pieces.push_back(halves->first);
        text = halves->second;
    }
    // The rest is added even when empty, so there is always at least one piece: "a," gives "a" and
    // "". lines() needs this to call back().
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> split_any(std::string_view text, std::string_view set)
{
    std::vector<std::string_view> pieces;
    // The last piece lies at the front of `text`, so its size is how far to advance. Trimming
    // first means that no piece is empty and each round makes progress.
    for (text = trim_start(text, set); !text.empty(); text = trim_start(text.substr(pieces.back().size()), set)) {
        pieces.push_back(text.substr(0, text.find_first_of(set)));
    }
    return pieces;
}

std::vector<std::string_view> split_whitespace(std::string_view text)
{
    return split_any(text, " \t\n\v\f\r");
}

std::vector<std::string_view> lines(std::string_view text)
{
    auto pieces = split(text, "\n");
    // Drops only the piece after a final line feed: "a\n\n" still gives "a" and an empty line,
    // while empty text gives no lines.
    if (pieces.back().empty()) {
        pieces.pop_back();
    }
    for (auto& line : pieces) {
        line = strip_suffix(line, "\r").value_or(line);
    }
    return pieces;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    // Matches are taken from the left without overlap, and what was inserted is not searched
    // again: "aaa" with "aa" to "b" gives "ba". An empty `from` changes nothing.
    return join(split(text, from), to);
}

} // namespace q7::text
