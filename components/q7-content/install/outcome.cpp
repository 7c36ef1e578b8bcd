/*
 * Builds the text of a warning, with '?' before the first detail and '&' before later ones.
 */
#include "q7-content/install/outcome.hpp"

#include "q7-net/url.hpp"

namespace q7::content {

std::string warning(std::string_view code, std::initializer_list<std::pair<std::string_view, std::string_view>> details)
{
    std::string text(code);
    char separator = '?';
    for (const auto& [name, value] : details) {
        text += separator;
        text += name;
        text += '=';
        // Encoded, so that an '&' or '=' in a mod's title is not read as the start of another
        // detail.
        text += net::percent_encode(value);
        separator = '&';
    }
    return text;
}

} // namespace q7::content
