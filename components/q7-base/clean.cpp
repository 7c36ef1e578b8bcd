#include "q7-base/clean.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::text {
namespace {

std::string keep_chars(std::string_view text, bool (*keep)(char32_t))
{
    std::string out;
    while (!text.empty()) {
        if (const char32_t c = pop_char(text); keep(c)) {
            append_char(out, c);
        }
    }
    return out;
}

std::string masked_prefix(std::string_view text, std::size_t max, char mask)
{
    std::string out;
    for (; !text.empty() && out.size() < max; pop_char(text)) {
        out += is_alnum(text.front()) || text.front() == '-' ? text.front() : mask;
    }
    return out;
}

} // namespace

bool has_char_outside_key_chars(std::string_view text)
{
    return has_char_outside(text, "_.+!@$()-");
}

bool has_control_chars(std::string_view text)
{
    return std::ranges::any_of(to_chars(text), is_control);
}

std::string strip_control_chars(std::string_view text)
{
    return keep_chars(text, [](char32_t c) { return !is_control(c); });
}

std::string printable_prefix(std::string_view text, std::size_t max)
{
    return std::string(first_chars(strip_control_chars(text), max));
}

std::string keep_printable_lines(std::string_view text)
{
    return keep_chars(text, [](char32_t c) { return !is_control(c) || c == U'\t' || c == U'\n'; });
}

std::string strip_unsafe_name_chars(std::string_view text)
{
    return keep_chars(text,
                      [](char32_t c) { return !is_control(c) && !std::u32string_view(UR"(/\:*?"<>|)").contains(c); });
}

std::string keep_alphanumerics(std::string_view text)
{
    return keep_chars(text, is_unicode_alnum);
}

std::string truncate_300_chars(std::string_view bytes)
{
    return to_valid_utf8(first_chars(bytes, 300));
}

std::string file_stem_prefix(std::string_view text, std::size_t max)
{
    return masked_prefix(text, max, '_');
}

} // namespace q7::text
