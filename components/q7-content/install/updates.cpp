/*
 * Finds newer versions of an instance's files and installs those from Modrinth. Each check takes
 * its entries from `updatable`, asks its catalog what it has now and keeps only what counts as
 * newer: by publishing date for Modrinth and the hub, by file id for CurseForge. The results are
 * keyed by the SHA-1 of the installed file, by which `apply_modrinth_updates` pairs them with
 * entries again. The checks leave the instance as it is; changes go through `carry_out`.
 */
#include "q7-content/install/updates.hpp"

#include "q7-base/text.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/lists.hpp"

namespace q7::content {
namespace {

using Entries = std::vector<InstalledContent>;

// Filters a copy, so the instance keeps its full list. `apply_modrinth_updates` filters again, so
// an update for an entry that is locked in the instance it is given is passed over.
Entries updatable(const Instance& instance, ContentSource source)
{
    auto entries = instance.content;
    std::erase_if(entries,
                  [&](const auto& entry) { return entry.source != source || entry.locked || entry.from_pack; });
    return entries;
}

std::vector<std::string> sha1s_of(const Entries& entries)
{
    std::vector<std::string> sha1s;
    std::ranges::transform(entries, std::back_inserter(sha1s), &InstalledContent::sha1);
    return sha1s;
}

/// When the catalog no longer has the installed version, whatever it has now counts as newer.
template <class Version>
bool is_newer(const Version& offered, const Version* installed)
{
    // Compared as times and not as text, since the offsets may differ: 10:00+02:00 is 08:00Z and
    // so earlier than 09:00Z, though it sorts after it. Equal times are not newer.
    return !installed || parse_rfc3339(offered.date_published) > parse_rfc3339(installed->date_published);
}

bool is_update(const MrVersion& offered, const std::string& sha1, const MrVersion* installed)
{
    // The SHA-1 test matters most when `installed` is null, as `is_newer` is then true for
    // whatever is offered: a version that contains the very file that is installed is still no
    // update.
    return offered.main_file() && !offered.file_with_sha1(sha1) && is_newer(offered, installed);
}

/// A pack stays with the "loaders" of its present version, such as "iris" or "datapack".
std::vector<std::string> loaders_for(const InstalledContent& entry, const Instance& instance,
                                     const MrVersion* installed)
{
    // For a mod the instance's loader decides, whatever the installed version lists. A pack whose
    // version was not found gets an empty list.
    if (entry.content_type == ContentKind::mod) {
        return compatible_loaders(instance.loader.loader);
    }
    return installed ? installed->loaders : std::vector<std::string>();
}

Result<std::optional<MrVersion>> newest_release(const ModrinthClient& client, const std::string& project,
                                                const MrVersionFilter& filter)
{
    const auto versions = TRY(modrinth_project_versions(client, project, filter));
    // Takes the first release in the order of the answer, so the result is the newest only if the
    // versions come newest first.
    const auto release = std::ranges::find_if(versions, &MrVersion::is_release);
    return release == versions.end() ? std::nullopt : std::optional(*release);
}

// Takes the highest fitting file id as the newest file, and gives 0 if none fits. With release 510
// and beta 530 for the instance's game version and 540 for another, the result is 510, or 530 if
// the instance wants prereleases.
std::uint32_t max_matching_file_id(const CfMod& project, const InstalledContent& entry, const Instance& instance)
{
    const auto loaders = cf_loader_types(instance.loader.loader);
    std::uint32_t newest = 0;
    for (const auto& index : project.latest_files_indexes) {
        // The loader matters only for mods, and an index that names none fits them all.
        const bool for_loader =
            entry.content_type != ContentKind::mod || !index.mod_loader || contains(loaders, *index.mod_loader);
        const bool stable_enough =
            instance.prerelease_updates || cf_stability(index.release_type) == Stability::release;
        if (index.game_version == instance.mc && for_loader && stable_enough) {
            newest = std::max(newest, index.file_id);
        }
    }
    return newest;
}

} // namespace

Result<MrVersionsByHash> check_modrinth_updates(const ModrinthClient& client, const Instance& instance)
{
    const auto entries = updatable(instance, ContentSource::modrinth);
    const auto installed = TRY(modrinth_versions_by_hash(client, sha1s_of(entries)));
    // One query takes one filter for all its hashes, so entries with the same loaders are grouped
    // to share a query. All mods of the instance fall into one group.
    std::map<std::vector<std::string>, std::vector<std::string>> sha1s_by_loaders;
    for (const auto& entry : entries) {
        sha1s_by_loaders[loaders_for(entry, instance, value_at(installed, entry.sha1))].push_back(entry.sha1);
    }

    MrVersionsByHash updates;
    for (const auto& [loaders, sha1s] : sha1s_by_loaders) {
        const MrVersionFilter filter{.loaders = loaders, .game_versions = {instance.mc}};
        for (const auto& [sha1, latest] : TRY(modrinth_latest_by_hash(client, sha1s, filter))) {
            const auto* present = value_at(installed, sha1);
            std::optional offered = latest;
            // Releases are looked up only when a beta or alpha would otherwise have been the
            // update, which saves a query for the other files.
            if (is_update(latest, sha1, present) && !latest.is_release() && !instance.prerelease_updates) {
                offered = TRY(newest_release(client, latest.project_id, filter));
            }
            // Tested again, because the release found may be older than what is installed. With
            // 1.3-beta installed, 1.4-beta the latest and 1.2 the newest release, nothing is
            // offered.
            if (offered && is_update(*offered, sha1, present)) {
                updates.emplace(sha1, std::move(*offered));
            }
        }
    }
    return updates;
}

Result<std::map<std::string, CfFile>> check_cf_updates(const CfClient& client, const Instance& instance)
{
    auto entries = updatable(instance, ContentSource::curse_forge);
    // The ids are dereferenced without a check further down, so entries whose ids do not parse
    // must go first.
    std::erase_if(entries,
                  [](const auto& entry) { return !parse_cf_id(entry.project_id) || !parse_cf_id(entry.version_id); });
    std::vector<std::uint32_t> project_ids;
    for (const auto& entry : entries) {
        project_ids.push_back(*parse_cf_id(entry.project_id));
    }
    const auto projects = by_cf_id(TRY(cf_mods(client, project_ids)));

    std::map<std::string, std::uint32_t> newer_ids;
    std::vector<std::uint32_t> file_ids;
    for (const auto& entry : entries) {
        const auto* project = value_at(projects, *parse_cf_id(entry.project_id));
        // A project missing from the answer gives 0, which is never greater than an unsigned id,
        // so its entry gets no update.
        const auto newest = project ? max_matching_file_id(*project, entry, instance) : 0;
        if (newest > *parse_cf_id(entry.version_id)) {
            newer_ids[entry.sha1] = newest;
            file_ids.push_back(newest);
        }
    }
    // The indexes gave only ids, so the files themselves are fetched here, in one call for all
    // entries.
    const auto files = by_cf_id(TRY(cf_files(client, file_ids)));

    std::map<std::string, CfFile> updates;
    for (const auto& [sha1, id] : newer_ids) {
        // A file that is missing from the answer or not available is dropped without an error.
        if (const auto* file = value_at(files, id); file && is_cf_file_available(*file)) {
            updates.emplace(sha1, *file);
        }
    }
    return updates;
}

Result<HubVersionsByHash> check_hub_updates(const HubClient& client, const Instance& instance)
{
    const auto sha1s = sha1s_of(updatable(instance, ContentSource::hubkvn));
    auto updates = TRY(hub_latest_by_hash(client, sha1s, instance.mc, instance.loader.loader));
    // With nothing offered, the lookup of the installed versions can be spared.
    if (updates.empty()) {
        return updates;
    }
    const auto installed = TRY(lookup_catalog_files(client, sha1s));
    // Drops an offer whose key is not one of the hashes asked for, one that is the installed file
    // itself, and one that is not newer. A file that the lookup did not find has no date to
    // compare, so its offer stays.
    std::erase_if(updates, [&](const auto& update) {
        const auto& [sha1, offered] = update;
        return !contains(sha1s, sha1) || text::equals_ignore_case(offered.sha1, sha1) ||
               !is_newer(offered, value_at(installed, sha1));
    });
    return updates;
}

Result<InstallOutcome> apply_modrinth_updates(const InstallContext& context, const Instance& instance,
                                              const MrVersionsByHash& updates)
{
    InstallPlan plan;
    for (const auto& entry : updatable(instance, ContentSource::modrinth)) {
        // Goes by the entries and not by `updates`, so an update whose SHA-1 matches no entry has
        // no effect.
        if (const auto* update = value_at(updates, entry.sha1)) {
            // One version that fails this check ends the call before anything is fetched, so none
            // of the updates is applied.
            auto version = TRY(validate_version_file(*update));
            // The kind and the slug are carried over from the entry that is replaced, whatever the
            // catalog's version says.
            version.kind = entry.content_type;
            version.slug = entry.slug;
            plan.files.push_back({.version = std::move(version), .updates = entry.sha1});
        }
    }
    return carry_out(context, instance.id, std::move(plan), {.mode = InstallMode::update});
}

} // namespace q7::content
