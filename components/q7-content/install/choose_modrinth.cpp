/*
 * Picks a Modrinth version that suits an instance and turns it into an InstallVersion.
 * choose_modrinth_version loads the project, refuses modpacks and kinds that the instance doesn't
 * take, then uses either the version asked for by id or the one that pick_release_version finds,
 * and passes it through validate_version_file. find_modrinth_match runs the same path with slugs
 * made from a mod id and treats a failure as no match. Within the selection, an empty optional
 * means that nothing fits, while an error means that the question could not be answered.
 */
#include "q7-content/identifiers.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

// A type that is not recognised counts as optional, so an unfamiliar word never turns into a hard
// requirement.
Dependency::Kind dependency_kind(std::string_view type)
{
    using enum Dependency::Kind;
    if (type == "required") {
        return required;
    }
    if (type == "incompatible") {
        return incompatible;
    }
    return type == "embedded" ? embedded : optional;
}

/// None for a kind that any loader takes.
std::vector<std::string> loaders_for(const MrProject& project, const Instance& instance)
{
    const bool is_mod = kind_of_project_type(project.project_type) == ContentKind::mod;
    return is_mod ? compatible_loaders(instance.loader.loader) : std::vector<std::string>();
}

// Gives nothing when the version belongs to another project, since the id is looked up on its own
// and not below the project. The game version is not compared here.
Result<std::optional<MrVersion>> asked_version(const ModrinthClient& client, const MrProject& project,
                                               const Instance& instance, std::string_view id)
{
    auto version = TRY(modrinth_version(client, id));
    const auto loaders = loaders_for(project, instance);
    // One shared loader is enough: with {a, b} compatible and {b, c} listed by the version, b
    // makes it fit. An empty list of loaders means no restriction.
    const bool suits = version.project_id == project.id && (loaders.empty() || share_any(version.loaders, loaders));
    return suits ? std::optional(std::move(version)) : std::nullopt;
}

} // namespace

Result<InstallVersion> choose_modrinth_version(const ModrinthClient& client, const Instance& instance,
                                               std::string_view project_id,
                                               const std::optional<std::string>& version_id)
{
    const auto project = TRY(modrinth_project(client, project_id));
    const auto kind = kind_of_project_type(project.project_type);
    if (kind == ContentKind::modpack) {
        return ErrorInfo(ErrorCode::unsupported, "this is a modpack — install it as a new instance");
    }
    TRY(check_instance_takes(instance, kind));

    const auto version = TRY(version_id ? asked_version(client, project, instance, *version_id)
                                        : pick_release_version(client, project, instance));
    if (!version) {
        return no_fitting_version(project.title, project.slug);
    }
    auto chosen = TRY(validate_version_file(*version));
    chosen.kind = kind;
    // A version asked for by id is accepted even if it is for another game version, and this flag
    // lets the caller tell.
    chosen.for_game_version = contains(version->game_versions, instance.mc);
    // validate_version_file has set the title to "name (number)", which stays only when the
    // project has no title of its own.
    if (!project.title.empty()) {
        chosen.title = project.title;
    }
    if (!project.slug.empty()) {
        chosen.slug = project.slug;
    }
    return chosen;
}

Result<std::optional<MrVersion>> pick_release_version(const ModrinthClient& client, const MrProject& project,
                                                      const Instance& instance)
{
    const MrVersionFilter filter{.loaders = loaders_for(project, instance), .game_versions = {instance.mc}};
    const auto versions = TRY(modrinth_project_versions(client, project.id, filter));
    if (versions.empty()) {
        return std::nullopt;
    }
    // The first release in the order of the answer wins, and without one the first version of any
    // channel: [beta, release, release] gives the second, [beta, alpha] the first.
    const auto release = std::ranges::find_if(versions, &MrVersion::is_release);
    return release == versions.end() ? versions.front() : *release;
}

std::optional<InstallVersion> find_modrinth_match(const ModrinthClient& client, const Instance& instance,
                                                  std::string_view mod_id)
{
    // The project may be listed under the mod id as written or under its normalized form, so both
    // are tried.
    std::vector slugs{normalize_slug(mod_id), std::string(mod_id)};
    sort_unique(slugs);
    for (const auto& slug : slugs) {
        auto version = choose_modrinth_version(client, instance, slug, std::nullopt);
        // An error for one slug just leads on to the next. A project of another kind may own the
        // slug, hence the check for a mod.
        if (version && version->kind == ContentKind::mod) {
            return std::move(*version);
        }
    }
    return std::nullopt;
}

Result<InstallVersion> validate_version_file(const MrVersion& version)
{
    const auto title = fmt::format("{} ({})", version.name, version.version_number);
    const auto* main_file = version.main_file();
    if (!main_file) {
        return ErrorInfo(ErrorCode::not_found, "the version has no file").with_detail("title", title);
    }
    auto file = TRY(modrinth_file_spec(*main_file));
    // Only the check matters here: fetching and committing both need the SHA-1, so a version
    // without a usable one fails now.
    TRY(sha1_of(file));

    InstallVersion installable{
        .project = {.source = ContentSource::modrinth, .id = version.project_id},
        .version_id = version.id,
        .title = title,
        .file = std::move(file),
    };
    for (const auto& dependency : version.dependencies) {
        installable.dependencies.push_back({.kind = dependency_kind(dependency.dependency_type),
                                            .project_id = dependency.project_id,
                                            .version_id = dependency.version_id});
    }
    return installable;
}

Result<net::FileSpec> modrinth_file_spec(const MrFile& file)
{
    // The name comes from the API and later becomes part of a path in the game folder, so it is
    // checked before it goes into the spec.
    auto name = TRY(check_file_name(file.filename));
    return net::FileSpec{
        .urls = {file.url},
        .path = std::move(name),
        .size = file.size,
        .hashes = {.sha1 = file.hashes.sha1, .sha512 = file.hashes.sha512},
    };
}

} // namespace q7::content
