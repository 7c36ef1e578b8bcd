/*
 * Chooses a CurseForge file for an instance and describes it as an InstallVersion. The project is
 * fetched first, because its kind decides whether an install is possible at all and whether the
 * loader matters. Then either the file asked for or the best fitting one is taken, and
 * cf_install_version converts it without knowing the instance.
 */
#include "q7-base/text.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"

namespace q7::content {
namespace {

Result<void> check_installable(const Instance& instance, ContentKind kind)
{
    // Modpacks and worlds are answered before the instance is consulted, so they get their own
    // reasons whatever the instance is.
    switch (kind) {
    case ContentKind::modpack:
        return ErrorInfo(ErrorCode::unsupported, "this is a modpack — install it as a new instance")
            .with_detail("reason", "cfModpack");
    case ContentKind::world:
        return ErrorInfo(ErrorCode::unsupported, "CurseForge worlds can't be installed automatically")
            .with_detail("reason", "cfWorld");
    default:
        return check_instance_takes(instance, kind);
    }
}

// A file that is gone is an error, while one for the wrong loader is an empty success, which the
// caller reports as `cfNoFit`. The game version isn't checked here; choose_cf_version records it
// in `for_game_version`.
Result<std::optional<CfFile>> asked_file(const CfClient& client, const CfMod& project, const Instance& instance,
                                         std::uint32_t id)
{
    auto file = TRY(cf_file(client, project.id, id));
    if (!is_cf_file_available(file)) {
        return ErrorInfo(ErrorCode::not_found, "this CurseForge file is no longer available")
            .with_detail("reason", "cfUnavailable")
            .with_detail("file", id);
    }
    const bool suits =
        cf_content_kind(project) != ContentKind::mod || cf_file_suits_loader(file, instance.loader.loader);
    return suits ? std::optional(std::move(file)) : std::nullopt;
}

Result<std::optional<CfFile>> best_file(const CfClient& client, const CfMod& project, const Instance& instance)
{
    const auto kind = cf_content_kind(project);
    return pick_cf_file(TRY(cf_files_for_instance(client, instance, project.id, kind)), instance, kind);
}

// Relations other than required and incompatible are left out. The numeric id becomes decimal
// text, which parse_cf_id reads back when choose_dependency follows it.
std::vector<Dependency> dependencies_of(const CfFile& file)
{
    std::vector<Dependency> dependencies;
    for (const auto& [mod_id, relation] : file.dependencies) {
        if (relation == CfDep::required || relation == CfDep::incompatible) {
            const auto kind = relation == CfDep::required ? Dependency::Kind::required : Dependency::Kind::incompatible;
            dependencies.push_back({.kind = kind, .project_id = std::to_string(mod_id)});
        }
    }
    return dependencies;
}

} // namespace

Result<InstallVersion> choose_cf_version(const CfClient& client, const Instance& instance, std::uint32_t project_id,
                                         std::optional<std::uint32_t> file_id)
{
    const auto project = TRY(cf_mod(client, project_id));
    TRY(check_installable(instance, cf_content_kind(project)));
    const auto file =
        TRY(file_id ? asked_file(client, project, instance, *file_id) : best_file(client, project, instance));
    if (!file) {
        return no_fitting_version(project.name, project.slug).with_detail("reason", "cfNoFit");
    }
    auto chosen = TRY(cf_install_version(project, *file));
    // Set here because cf_install_version has no instance to compare with. An asked-for file may
    // be for another game version, and this is how the caller learns of it.
    chosen.for_game_version = contains(file->game_versions, instance.mc);
    return chosen;
}

Result<InstallVersion> cf_install_version(const CfMod& project, const CfFile& file)
{
    // The name becomes a path in the instance, so it has to pass before anything is built from it.
    auto name = TRY(check_file_name(file.file_name));
    InstallVersion version{
        .project = {.source = ContentSource::curse_forge, .id = std::to_string(project.id)},
        .version_id = std::to_string(file.id),
        .title = project.name.empty() ? file.file_name : project.name,
        .slug = project.slug.empty() ? std::nullopt : std::optional(project.slug),
        .kind = cf_content_kind(project),
        .file = {.path = std::move(name), .hashes = {.sha1 = cf_file_sha1(file), .md5 = cf_file_md5(file)}},
        .access = file.blocked ? Access::blocked : Access::gateway,
        .page_url = cf_download_page(project, file.id),
        .dependencies = dependencies_of(file),
    };
    // Called just for its failure: a file whose SHA-1 can't be had is refused here, and the value
    // itself is dropped.
    TRY(sha1_of(version.file));
    // A length of 0 counts as unknown and leaves the size unset.
    if (file.file_length != 0) {
        version.file.size = file.file_length;
    }
    // Direct access needs an unblocked file and an address on CurseForge's own CDN. Otherwise the
    // access set above stands and no address is given.
    if (!file.blocked && file.download_url && is_cf_cdn_url(*file.download_url)) {
        version.access = Access::direct;
        // CurseForge leaves the blanks of a file's name as they are.
        version.file.urls = {text::replace_all(*file.download_url, " ", "%20")};
    }
    return version;
}

} // namespace q7::content
