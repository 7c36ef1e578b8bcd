/*
 * Rewrites text so that hidden or misleading characters become visible escapes. Both public
 * functions share `escape` and differ only in which quotes get a backslash.
 */
#include "q7-model/debug_escape.hpp"

#include "q7-base/text.hpp"

#include <fmt/core.h>
#include <unicode/uchar.h>

namespace q7 {
namespace {

// Control, format, unassigned and separator characters do not count as printable, except the plain
// space. A combining mark is refused at the start only, where it would attach to whatever is
// printed before the text.
bool is_printable(char32_t c, bool at_start)
{
    const auto point = static_cast<UChar32>(c);
    const bool invisible = (U_GET_GC_MASK(point) & (U_GC_C_MASK | U_GC_Z_MASK)) != 0 && c != U' ';
    return !invisible && !(at_start && u_hasBinaryProperty(point, UCHAR_GRAPHEME_EXTEND) != 0);
}

std::string escape(std::string_view text, std::u32string_view quotes)
{
    // The length is given because the list ends in a null character, which would otherwise cut it
    // short. Both lists must keep the same order.
    constexpr std::u32string_view named(U"\t\r\n\0", 4);
    constexpr std::string_view names = "trn0";

    std::string out;
    while (!text.empty()) {
        const auto c = text::pop_char(text);
        if (named.contains(c)) {
            out += {'\\', names[named.find(c)]};
        } else if (c == U'\\' || quotes.contains(c)) {
            out += {'\\', static_cast<char>(c)};
        } else if (is_printable(c, out.empty())) {
            text::append_char(out, c);
        } else {
            out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        }
    }
    return out;
}

} // namespace

std::string debug_escape(std::string_view text)
{
    return escape(text, U"'\"");
}

std::string debug_quote(std::string_view text)
{
    return '"' + escape(text, U"\"") + '"';
}

} // namespace q7
