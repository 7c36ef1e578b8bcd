/*
 * Turns content kinds and loaders into the names that the catalogs use and back, and puts game
 * versions in order. One table links each content kind to its name and folder, and the lookups in
 * either direction scan it. Loader names come from the enum itself, apart from two that a switch
 * spells differently, and the reverse lookup runs through that same switch so that both directions
 * agree.
 */
#include "q7-content/kinds.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::content {
namespace {

struct KindNames {
    ContentKind kind;
    std::string_view name;
    std::string_view folder;
};

// Each kind needs a row here, because the lookups by kind dereference what they find without
// comparing it to the end. A folder doesn't identify a kind: "mods" stands for both mod and
// modpack.
constexpr std::array<KindNames, 6> kinds{{
    {ContentKind::mod, "mod", "mods"},
    {ContentKind::modpack, "modpack", "mods"},
    {ContentKind::resource_pack, "resourcepack", "resourcepacks"},
    {ContentKind::shader, "shader", "shaderpacks"},
    {ContentKind::data_pack, "datapack", "datapacks"},
    {ContentKind::world, "world", "saves"},
}};

} // namespace

std::string_view content_kind_name(ContentKind kind)
{
    return std::ranges::find(kinds, kind, &KindNames::kind)->name;
}

std::optional<ContentKind> content_kind_from_name(std::string_view name)
{
    const auto found = std::ranges::find(kinds, name, &KindNames::name);
    return found == kinds.end() ? std::nullopt : std::optional(found->kind);
}

ContentKind kind_of_project_type(std::string_view project_type)
{
    const auto kind = content_kind_from_name(project_type);
    // "world" is a name in the table but no project type, so it becomes a mod just as an unknown
    // word does.
    return kind && kind != ContentKind::world ? *kind : ContentKind::mod;
}

std::string_view content_folder(ContentKind kind)
{
    return std::ranges::find(kinds, kind, &KindNames::kind)->folder;
}

std::string_view catalog_loader_name(LoaderKind loader)
{
    switch (loader) {
    case LoaderKind::vanilla:
        return "minecraft";
    case LoaderKind::legacyfabric:
        return "legacy-fabric";
    default:
        return enum_name(loader);
    }
}

std::optional<LoaderKind> loader_from_catalog_name(std::string_view name)
{
    for (const auto loader : enum_values<LoaderKind>()) {
        if (name == catalog_loader_name(loader)) {
            return loader;
        }
    }
    return name == "vanilla" ? std::optional(LoaderKind::vanilla) : std::nullopt;
}

std::vector<std::string> compatible_loaders(LoaderKind loader)
{
    std::vector names{std::string(catalog_loader_name(loader))};
    if (loader == LoaderKind::quilt) {
        names.emplace_back(catalog_loader_name(LoaderKind::fabric));
    }
    return names;
}

bool is_dotted_number(std::string_view version)
{
    return version.contains('.') && std::ranges::all_of(text::split(version, "."), text::is_digits);
}

std::vector<std::int64_t> version_number_key(std::string_view version)
{
    std::vector<std::int64_t> key;
    const auto dotted = text::replace_all(version, "-", ".");
    // "1.20-pre1" becomes 1.20.pre1 and then {1, 20, -1}. Keys compare number by number, so "1.9"
    // comes before "1.10", which plain text order would reverse.
    for (const auto piece : text::split(dotted, ".")) {
        key.push_back(text::to_number<std::int64_t>(piece).value_or(-1));
    }
    return key;
}

void sort_by_version_number(std::vector<std::string>& versions)
{
    std::ranges::stable_sort(versions, {}, version_number_key);
    versions.erase(std::ranges::unique(versions).begin(), versions.end());
}

std::uint64_t whole_count(double count)
{
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    // The largest 64-bit value rounds up to 2^64 as a double, so >= also catches 2^64 itself,
    // whose conversion would be undefined. NaN fails both comparisons and gives 0.
    if (count >= static_cast<double>(largest)) {
        return largest;
    }
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

} // namespace q7::content
