/*
 * Chooses a file from the maker's catalog and describes it as an InstallVersion.
 * choose_hub_version fetches the project and refuses unsuitable kinds, then plan_hub_install
 * narrows the files and hands them to one of two choosers. Mods must fit loader and game version,
 * and may be vouched for by Modrinth; other content must be cleared by the catalog, but may be for
 * another game version. The PickTrust that goes with the file tells how well the fit is
 * established.
 */
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::content {
namespace {

using Files = std::vector<HubFile>;

/// What mods name among their dependencies, though it is not content.
constexpr std::array<std::string_view, 7> platform_ids{
    "minecraft", "java", "fabricloader", "fabric-loader", "quilt_loader", "forge", "neoforge",
};

// Takes the list by value, so the caller's own stays whole. The test may also be a pointer to a
// bool member, such as `&HubFile::install`, since std::not_fn invokes it either way.
template <class Test>
Files those_that(Files files, const Test& test)
{
    std::erase_if(files, std::not_fn(test));
    return files;
}

// Ranks by the first game version listed; being primary decides only between files that tie on it.
auto mod_rank(const HubFile& file)
{
    return std::pair(version_number_key(file.mc.empty() ? "" : file.mc.front()), file.primary);
}

std::optional<HubChoice> best_mod_file(const Files& files, PickTrust trust)
{
    // max_element would return the end of an empty list, which must not be dereferenced. Among
    // equals it gives the first listed.
    if (files.empty()) {
        return std::nullopt;
    }
    return HubChoice{.file = *std::ranges::max_element(files, {}, mod_rank), .trust = trust};
}

// Each file must have a SHA-1, which plan_hub_install has made sure of. When Modrinth can't be
// asked, the empty map vouches for nothing, so the failure shows up as no choice instead of an
// error.
Files vouched_for_by_modrinth(const ModrinthClient& modrinth, const Files& files, const Instance& instance)
{
    std::vector<std::string> sha1s;
    for (const auto& file : files) {
        sha1s.push_back(text::to_lower(*file.sha1));
    }
    const auto known = modrinth_versions_by_hash(modrinth, sha1s).value_or(MrVersionsByHash());
    // A matching hash isn't enough: Modrinth's own record must also list the instance's game
    // version and a compatible loader.
    return those_that(files, [&](const HubFile& file) {
        const auto* version = value_at(known, text::to_lower(*file.sha1));
        return version && contains(version->game_versions, instance.mc) &&
               share_any(version->loaders, compatible_loaders(instance.loader.loader));
    });
}

std::optional<HubChoice> choose_mod_file(const ModrinthClient& modrinth, const Files& files, const Instance& instance)
{
    const auto fitting = those_that(files, [&](const HubFile& file) { return hub_file_fits(file, instance); });
    // A cleared file wins over a higher ranked one that isn't cleared, and spares the request to
    // Modrinth.
    if (auto cleared = best_mod_file(those_that(fitting, &HubFile::install), PickTrust::jar)) {
        return cleared;
    }
    auto vouched = best_mod_file(vouched_for_by_modrinth(modrinth, fitting, instance), PickTrust::modrinth_hash);
    if (vouched) {
        log::line("[q7] {} is not cleared by the catalog, but Modrinth has the same file", vouched->file.name);
    }
    return vouched;
}

// Unlike for mods, a file that doesn't list the instance's game version is still usable: if no
// cleared file lists it, all the cleared ones compete.
std::optional<HubChoice> choose_pack_file(const Files& files, const Instance& instance)
{
    const auto cleared = those_that(files, &HubFile::install);
    const auto listed = those_that(cleared, [&](const HubFile& file) { return contains(file.mc, instance.mc); });
    const auto& candidates = listed.empty() ? cleared : listed;
    if (candidates.empty()) {
        return std::nullopt;
    }
    // From the end, so that the later of two equals wins.
    const auto& best = *std::ranges::max_element(candidates.rbegin(), candidates.rend(), {}, [](const HubFile& file) {
        // Verified comes first in the pair, so a verified file beats an unverified one for a newer
        // game version.
        return std::pair(file.verified, mod_rank(file));
    });
    // All three must hold. A verified file taken from the fallback list, for example, is still
    // `not_verified` for this instance.
    const bool confirmed = best.verified && !best.version_not_verified && !listed.empty();
    return HubChoice{.file = best, .trust = confirmed ? PickTrust::jar : PickTrust::not_verified};
}

// The catalog's type is free text, so an unknown name is refused before the kind is used. Modpacks
// and worlds get a refusal with the entry's page, and what remains must suit the instance.
Result<ContentKind> installable_kind(const HubItem& item, const Instance& instance)
{
    const auto kind = content_kind_from_name(item.type);
    if (!kind) {
        return manual_install_error(item, "hubNotContent");
    }
    if (kind == ContentKind::modpack || kind == ContentKind::world) {
        return manual_install_error(item, kind == ContentKind::modpack ? "hubModpack" : "hubMap");
    }
    TRY(check_instance_takes(instance, *kind));
    return *kind;
}

std::vector<Dependency> dependencies_of(const HubFile& file)
{
    std::vector<Dependency> dependencies;
    for (const auto& listed : file.dependencies) {
        const auto* mod_id = std::get_if<std::string>(&listed);
        // An entry is either a bare mod id, which counts as required, or a full record.
        const auto other = mod_id ? HubDep{.kind = "required", .modid = *mod_id} : std::get<HubDep>(listed);
        // Server-side entries and platform ids are skipped. An entry without a mod id can't match
        // a platform and stays, to be found by its project.
        const bool concerns_us = other.scope != "server" && !contains(platform_ids, other.modid.value_or(""));
        if (concerns_us && (other.kind == "required" || other.kind == "incompatible")) {
            dependencies.push_back({
                .kind = other.kind == "required" ? Dependency::Kind::required : Dependency::Kind::incompatible,
                .project_id = other.project,
                .mod_id = other.modid,
                .range = other.range,
            });
        }
    }
    return dependencies;
}

} // namespace

Result<InstallVersion> choose_hub_version(const Catalogs& catalogs, const Instance& instance, std::string_view id,
                                          const std::optional<std::string>& md5)
{
    const auto project = TRY(fetch_hub_project(catalogs.hub, id));
    const auto& item = project.item;
    // plan_hub_install makes the same check but reduces a refusal to no choice; checking here
    // first keeps the reason for the caller.
    const auto kind = TRY(installable_kind(item, instance));
    const auto choice = plan_hub_install(catalogs.modrinth, project, instance, md5);
    if (!choice) {
        return no_fitting_version(short_title(item.title), item.primary_modid.value_or(""))
            .with_detail("reason", "hubNoFit")
            .with_detail("source_url", item.source_url);
    }
    const auto& file = choice->file;
    auto name = TRY(check_file_name(file.name));
    // The lower-case MD5 serves as the version id and can be passed back as `md5` to ask for the
    // same file. A mod counts as for the game version outright, because hub_file_fits has already
    // required that; a pack that lists no versions counts too.
    return InstallVersion{
        .project = {.source = ContentSource::hubkvn, .id = item.id},
        .version_id = text::to_lower(file.md5),
        .title = short_title(item.title),
        .slug = item.primary_modid,
        .kind = kind,
        .file = {.path = std::move(name), .size = file.size, .hashes = {.sha1 = file.sha1, .md5 = file.md5}},
        .access = Access::ticket,
        .dependencies = dependencies_of(file),
        .for_game_version = kind == ContentKind::mod || file.mc.empty() || contains(file.mc, instance.mc),
    };
}

std::optional<HubChoice> plan_hub_install(const ModrinthClient& modrinth, const HubProject& project,
                                          const Instance& instance, const std::optional<std::string>& md5)
{
    const auto kind = installable_kind(project.item, instance);
    if (!kind) {
        return std::nullopt;
    }
    // Files without a SHA-1 are out from the start, and the Modrinth lookup relies on that. Asking
    // for a file by its MD5 narrows the list but waives none of the later tests.
    const auto files = those_that(project.files, [&](const HubFile& file) {
        return file.sha1 && (!md5 || text::equals_ignore_case(file.md5, *md5));
    });
    return *kind == ContentKind::mod ? choose_mod_file(modrinth, files, instance) : choose_pack_file(files, instance);
}

bool hub_file_fits(const HubFile& file, const Instance& instance)
{
    const auto accepted = compatible_loaders(instance.loader.loader);
    // Without details by loader, an empty loader list accepts any loader, but an empty game
    // version list fits nothing.
    if (file.by_loader.empty()) {
        return (file.loaders.empty() || share_any(file.loaders, accepted)) && contains(file.mc, instance.mc);
    }
    // The first accepted loader with an entry decides alone. If quilt were accepted before fabric,
    // a file with quilt for 1.20.1 and fabric for 1.21.1 would not fit a 1.21.1 instance.
    for (const auto& loader : accepted) {
        if (const auto* support = value_at(file.by_loader, loader)) {
            return contains(support->mc, instance.mc);
        }
    }
    return false;
}

ErrorInfo manual_install_error(const HubItem& item, std::string_view reason)
{
    return ErrorInfo(ErrorCode::unsupported, "this Korvane entry can't be installed automatically")
        .with_detail("reason", reason)
        .with_detail("source_url", item.source_url)
        .with_detail("id", item.id);
}

} // namespace q7::content
