/*
 * Translates CurseForge's numeric codes for classes, loaders, hashes and release types into the
 * launcher's own enums and back, and chooses which of a project's files an instance gets. Small
 * constant tables drive the lookups in both directions. Choosing a file filters by availability,
 * game version and loader, then ranks what is left. It all works on records already in memory and
 * keeps no state between calls.
 */
#include "q7-content/curseforge/files.hpp"

#include "q7-base/text.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"
#include "q7-model/endpoints.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

struct Class {
    std::uint32_t id;
    ContentKind kind;
};

// Read both ways: by number in `cf_content_kind` and by kind in `cf_class_id`. The latter
// dereferences what it finds, so a kind passed to it must have a row here.
constexpr std::array<Class, 6> classes{{
    {6, ContentKind::mod},
    {4471, ContentKind::modpack},
    {12, ContentKind::resource_pack},
    {6552, ContentKind::shader},
    {6945, ContentKind::data_pack},
    {17, ContentKind::world},
}};

struct LoaderType {
    std::uint32_t id;
    LoaderKind loader;
};

// A loader that `accepted_loaders` returns needs a row here before it can go through
// `cf_loader_types`, which dereferences the match.
constexpr std::array<LoaderType, 4> loader_types{{
    {1, LoaderKind::forge},
    {4, LoaderKind::fabric},
    {5, LoaderKind::quilt},
    {6, LoaderKind::neoforge},
}};

struct HashType {
    std::uint32_t algo;
    std::size_t digits;
};

constexpr HashType sha1_type{.algo = 1, .digits = 40};
constexpr HashType md5_type{.algo = 2, .digits = 32};

constexpr std::array<std::uint32_t, 3> withdrawn_statuses{5, 6, 7};
constexpr std::uint32_t release_type_release = 1;
constexpr std::uint32_t release_type_beta = 2;

/// CurseForge files the ports of Fabric to old game versions under Fabric.
std::vector<LoaderKind> accepted_loaders(LoaderKind loader)
{
    switch (loader) {
    case LoaderKind::vanilla:
        return {};
    case LoaderKind::quilt:
        return {LoaderKind::quilt, LoaderKind::fabric};
    case LoaderKind::legacyfabric:
    case LoaderKind::babric:
        return {LoaderKind::fabric};
    default:
        return {loader};
    }
}

// Both the algorithm number and the length must match, so an entry marked as SHA-1 with 39 digits
// is passed over and the search goes on.
std::optional<std::string> hash_of(const CfFile& file, HashType type)
{
    for (const auto& hash : file.hashes) {
        if (hash.algo == type.algo && hash.value.size() == type.digits) {
            return text::to_lower(hash.value);
        }
    }
    return std::nullopt;
}

} // namespace

ContentKind cf_content_kind(const CfMod& project)
{
    // No row has the number 0, so a project without a class ends up as a mod, like one with an
    // unknown class.
    const auto found = std::ranges::find(classes, project.class_id.value_or(0), &Class::id);
    return found == classes.end() ? ContentKind::mod : found->kind;
}

std::uint32_t cf_class_id(ContentKind kind)
{
    return std::ranges::find(classes, kind, &Class::kind)->id;
}

// Numbers other than 1 and 2 count as alpha, including the 0 that a file record holds by default.
Stability cf_stability(std::uint32_t release_type)
{
    if (release_type == release_type_release) {
        return Stability::release;
    }
    return release_type == release_type_beta ? Stability::beta : Stability::alpha;
}

// Keeps the order of `accepted_loaders`: Quilt gives 5 then 4, Legacy Fabric just 4.
std::vector<std::uint32_t> cf_loader_types(LoaderKind loader)
{
    std::vector<std::uint32_t> types;
    for (const auto accepted : accepted_loaders(loader)) {
        types.push_back(std::ranges::find(loader_types, accepted, &LoaderType::loader)->id);
    }
    return types;
}

std::optional<LoaderKind> cf_loader_from_type(std::optional<std::uint32_t> type)
{
    const auto found = std::ranges::find(loader_types, type.value_or(0), &LoaderType::id);
    return found == loader_types.end() ? std::nullopt : std::optional(found->loader);
}

// Entries that match no loader, such as game versions, are skipped. The result follows the order
// of `game_versions`, and a name listed twice appears twice.
std::vector<LoaderKind> cf_file_loaders(const CfFile& file)
{
    std::vector<LoaderKind> named;
    for (const auto& name : file.game_versions) {
        for (const auto& type : loader_types) {
            if (text::equals_ignore_case(name, enum_name(type.loader))) {
                named.push_back(type.loader);
            }
        }
    }
    return named;
}

std::optional<std::string> cf_file_sha1(const CfFile& file)
{
    return hash_of(file, sha1_type);
}

std::optional<std::string> cf_file_md5(const CfFile& file)
{
    return hash_of(file, md5_type);
}

bool is_cf_file_available(const CfFile& file)
{
    // A file that does not say whether it is available counts as available here, unlike in
    // `is_cf_pack_file`.
    return file.is_available.value_or(true) && !contains(withdrawn_statuses, file.file_status);
}

bool is_cf_pack_file(const CfFile& file)
{
    // An empty optional is not equal to true, so a missing flag fails. The name check ignores case
    // and position: "Pack-Server.zip" is turned down.
    return file.is_available == true && !contains(withdrawn_statuses, file.file_status) &&
           !text::to_lower(file.file_name).contains("server");
}

// Vanilla is refused even when the file names no loader. A Quilt instance takes a file that names
// only Fabric, because the two lists need just one loader in common.
bool cf_file_suits_loader(const CfFile& file, LoaderKind loader)
{
    const auto named = cf_file_loaders(file);
    return loader != LoaderKind::vanilla && (named.empty() || share_any(named, accepted_loaders(loader)));
}

bool cf_mod_supports_version(const CfFile& file, const Instance& instance, ContentKind kind)
{
    return contains(file.game_versions, instance.mc) &&
           (kind != ContentKind::mod || cf_file_suits_loader(file, instance.loader.loader));
}

std::optional<CfFile> pick_cf_file(const std::vector<CfFile>& files, const Instance& instance, ContentKind kind)
{
    // Compares release status first, then the date as text, then the id. An older release
    // therefore beats a newer beta, while betas and alphas rank alike and only their dates and ids
    // decide. Comparing dates as text relies on their sharing one format.
    const auto rank = [](const CfFile& file) {
        return std::tuple(file.release_type == release_type_release, std::string_view(file.file_date), file.id);
    };
    std::optional<CfFile> best;
    for (const auto& file : files) {
        const bool fits = is_cf_file_available(file) && cf_mod_supports_version(file, instance, kind);
        if (fits && (!best || rank(file) >= rank(*best))) {
            best = file;
        }
    }
    return best;
}

std::optional<std::string> cf_project_page(const CfMod& project)
{
    // A project without links is read as one with empty links, so both cases give no page.
    auto page = project.links.value_or(CfLinks()).website_url;
    return page && is_cf_page_url(*page) ? page : std::nullopt;
}

// The trailing slash is trimmed so that the path gets no double one. Without a usable page the
// address is built from the project's id and leads to the project, not to the file.
std::string cf_download_page(const CfMod& project, std::uint32_t file_id)
{
    if (const auto page = cf_project_page(project)) {
        return fmt::format("{}/download/{}", text::trim_end(*page, "/"), file_id);
    }
    return fmt::format("{}/projects/{}", endpoints::curseforge_site, project.id);
}

} // namespace q7::content
