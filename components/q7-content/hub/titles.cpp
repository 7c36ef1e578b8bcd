/*
 * Reduces catalog titles to a short name for showing and to a key for comparing; the key is built
 * from the short name.
 */
#include "q7-content/hub/titles.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"

#include <algorithm>
#include <array>

namespace q7::content {
namespace {

constexpr std::array<std::string_view, 5> separators{" (", " - ", " – ", " — ", " | "};

constexpr std::array<std::string_view, 11> kind_suffixes{
    " resource pack", " texture pack", " data pack", " datapack", " modpack", " shaders",
    " shader pack",   " shader",       " mod",       " map",      " api",
};
constexpr std::size_t min_name_bytes = 2;

} // namespace

std::string short_title(std::string_view title)
{
    title = text::trim(title);
    std::size_t end = title.size();
    for (const auto separator : separators) {
        // `find` gives `npos` for an absent separator, which `min` ignores, so the earliest one
        // present decides.
        end = std::min(end, title.find(separator));
    }
    return std::string(text::trim(title.substr(0, end)));
}

std::string strip_kind_suffix(std::string_view title)
{
    auto name = text::to_unicode_lower(short_title(title));
    const auto removable = [&](std::string_view suffix) {
        // Leaves at least two bytes of name, so "X Mod" gives "xmod".
        return name.ends_with(suffix) && name.size() >= suffix.size() + min_name_bytes;
    };
    // Suffixes can be stacked: "Foo Mod API" loses " api", then " mod".
    while (true) {
        const auto suffix = std::ranges::find_if(kind_suffixes, removable);
        if (suffix == kind_suffixes.end()) {
            return text::keep_alphanumerics(name);
        }
        name.resize(name.size() - suffix->size());
    }
}

} // namespace q7::content
