/*
 * Looks up installed files on Modrinth by their SHA-1 and writes what it finds into the entries in
 * place. One request fetches the versions, and a second step fetches the slugs of their projects.
 * The two can fail separately, and the result says which did.
 */
#include "q7-pack/identify.hpp"

#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::pack {
namespace {

using Slugs = std::map<std::string, std::optional<std::string>>;

/// By project id.
Result<Slugs> slugs_of(const content::ModrinthClient& modrinth, const content::MrVersionsByHash& versions)
{
    // Several files may belong to one project, so the ids are made unique before the request.
    std::vector<std::string> ids;
    for (const auto& [sha1, version] : versions) {
        ids.push_back(version.project_id);
    }
    content::sort_unique(ids);
    Slugs slugs;
    for (const auto& project : TRY(content::modrinth_projects(modrinth, ids))) {
        slugs[project.id] = project.slug;
    }
    return slugs;
}

} // namespace

IdentifyFailures identify_on_modrinth(const content::ModrinthClient& modrinth, std::span<InstalledContent> entries)
{
    std::vector<std::string> sha1s;
    std::ranges::transform(entries, std::back_inserter(sha1s), &InstalledContent::sha1);
    const auto versions = content::modrinth_versions_by_hash(modrinth, sha1s);
    if (!versions) {
        // Without versions there is nothing to match, so the entries stay untouched.
        return {.versions = versions.error()};
    }
    auto slugs = slugs_of(modrinth, *versions);
    for (auto& entry : entries) {
        if (const auto* version = content::value_at(*versions, entry.sha1)) {
            entry.source = ContentSource::modrinth;
            entry.project_id = version->project_id;
            entry.version_id = version->id;
            // A project missing from the answer gets an empty slug through operator[]; a failed
            // slug request still leaves the project and version ids set.
            entry.slug = slugs ? (*slugs)[version->project_id] : std::nullopt;
        }
    }
    return {.slugs = slugs ? std::nullopt : std::optional(slugs.error())};
}

} // namespace q7::pack
