/*
 * Maps a name byte by byte, so each byte of a multi-byte letter becomes a dash that the split
 * drops.
 */
#include "q7-model/slug.hpp"

#include "q7-base/text.hpp"

namespace q7 {

std::string slugify(std::string_view name)
{
    std::string spaced;
    for (const char c : name) {
        spaced += text::is_alnum(c) || c == '_' ? text::to_lower(c) : '-';
    }
    const auto words = text::split_any(spaced, "-");
    return words.empty() ? "instance" : text::join(words, "-");
}

} // namespace q7
