/*
 * Finds out which hub entries are also projects on CurseForge or Modrinth. verify_hub_hits fetches
 * a few entries, collects the hashes of their files and puts them to both catalogs at the same
 * time, while find_primary_files asks Modrinth alone, with one hash for each entry.
 * match_by_external goes the other way and asks the hub about the ids of hits from the other two.
 * Requests run under time limits, and one that fails gives fewer or no matches instead of an
 * error.
 */
#include "app/content/search/cross_checks.hpp"

#include "app/content/catalogs.hpp"
#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::app {
namespace {

using namespace content;

// For requests to the hub and to Modrinth; those to CurseForge get gateway_limit.
constexpr Duration lookup_limit = 2500ms;
constexpr Duration gateway_limit = 4s;
constexpr std::size_t max_verified_entries = 6;
constexpr std::size_t max_verified_files = 30;
/// Approved, and abandoned but still listed.
constexpr std::array<std::uint32_t, 2> listed_statuses{4, 8};

// Brings a hash into the one form that Sha1 writes, so that it can be compared with the keys of a
// reply. One that cannot be parsed is dropped.
std::optional<std::string> normal_sha1(const std::optional<std::string>& sha1)
{
    const auto parsed = Sha1::parse(sha1.value_or(""));
    return parsed ? std::optional(parsed->str()) : std::nullopt;
}

/// The hashes of the entries' installable files, each with its entry's id.
struct OwnedHashes {
    // A multimap, as two entries may offer the same file and both must then get the match.
    std::multimap<std::uint32_t, std::string> fingerprints;
    std::multimap<std::string, std::string> sha1s;
};

// Gives each key once, in order, however many owners it has: 7 for two entries and 9 for one give
// 7, 9.
template <class Map>
auto keys_of(const Map& map)
{
    std::vector<typename Map::key_type> keys;
    std::ranges::transform(map, std::back_inserter(keys), [](const auto& entry) { return entry.first; });
    sort_unique(keys);
    return keys;
}

// Leaves out entries that cannot be installed and those whose external ids have been checked
// already.
std::vector<HubProject> fetch_unchecked(const HubClient& hub, std::vector<HubItem> items)
{
    std::erase_if(items, [](const HubItem& item) {
        return item.action != install_action || (item.external && item.external->checked);
    });
    // Cut after the filter, so that the six places go to entries that need the check.
    keep_first(items, max_verified_entries);

    Guarded<std::vector<HubProject>> projects;
    parallel_for(items.size(), max_verified_entries, [&](std::size_t index) {
        // An entry that cannot be fetched is left out. The others are stored as their replies
        // arrive, so their order is not that of `items`.
        if (auto project = fetch_hub_project(hub.within(lookup_limit), items[index].id)) {
            projects.lock()->push_back(std::move(*project));
        }
    });
    return projects.copy();
}

OwnedHashes hashes_of(const std::vector<HubProject>& projects)
{
    OwnedHashes hashes;
    // Takes copies, since the files are filtered and cut here while the caller still uses the
    // projects.
    for (auto [item, files] : projects) {
        std::erase_if(files, [](const HubFile& file) { return !file.install; });
        keep_first(files, max_verified_files);
        for (const auto& file : files) {
            // The two hashes are independent: a file may add both, one or neither.
            if (file.murmur2) {
                hashes.fingerprints.emplace(*file.murmur2, item.id);
            }
            if (const auto sha1 = normal_sha1(file.sha1)) {
                hashes.sha1s.emplace(*sha1, item.id);
            }
        }
    }
    return hashes;
}

// Takes two steps, from fingerprints to files and from files to their projects, as the status is
// known only for the project. The time limit is set anew for each request.
Result<HubCrossIds> find_on_curseforge(const CfClient& client, const OwnedHashes& hashes)
{
    const auto files = TRY(cf_fingerprint_matches(client.within(gateway_limit), keys_of(hashes.fingerprints)));
    std::vector<std::uint32_t> project_ids;
    std::ranges::transform(files, std::back_inserter(project_ids),
                           [](const auto& match) { return match.second.mod_id; });
    const auto projects = by_cf_id(TRY(cf_mods(client.within(gateway_limit), project_ids)));

    HubCrossIds found;
    for (const auto& [fingerprint, owner] : hashes.fingerprints) {
        const auto* file = value_at(files, fingerprint);
        const auto* project = file ? value_at(projects, file->mod_id) : nullptr;
        // A project that gives no status is accepted; one with a status other than 4 or 8 is not.
        // Two files of an entry that match the same project add its key twice.
        if (project && (!project->status || contains(listed_statuses, *project->status))) {
            found[owner].push_back(cf_key(project->id));
        }
    }
    return found;
}

Result<HubCrossIds> find_on_modrinth(const ModrinthClient& client, const OwnedHashes& hashes)
{
    // A version names its project, so one request is enough here.
    const auto versions = TRY(modrinth_versions_by_hash(client.within(lookup_limit), keys_of(hashes.sha1s)));
    HubCrossIds found;
    for (const auto& [sha1, owner] : hashes.sha1s) {
        if (const auto* version = value_at(versions, sha1)) {
            found[owner].push_back(mr_key(version->project_id));
        }
    }
    return found;
}

} // namespace

std::map<std::string, std::string> find_primary_files(const ModrinthClient& modrinth, const std::vector<HubItem>& items)
{
    OwnedHashes hashes;
    for (const auto& item : items) {
        if (const auto sha1 = normal_sha1(item.primary_sha1)) {
            hashes.sha1s.emplace(*sha1, item.id);
        }
    }
    std::map<std::string, std::string> keys;
    for (const auto& [id, found] : find_on_modrinth(modrinth, hashes).value_or(HubCrossIds())) {
        // A list in `found` is made by adding a key to it, so there is a first one to take.
        keys[id] = found.front();
    }
    return keys;
}

std::vector<ByExternalMatch> match_by_external(const HubClient& hub, const SourceHits& hits)
{
    std::vector<std::uint32_t> cf_ids;
    // Relies on each CurseForge hit having its `cf` id, and below on each Modrinth hit having its
    // `mr` id; reading an absent one is undefined.
    std::ranges::transform(hits.curseforge, std::back_inserter(cf_ids), [](const auto& hit) { return *hit.alt.cf; });
    std::vector<std::string> mr_ids;
    std::ranges::transform(hits.modrinth, std::back_inserter(mr_ids), [](const auto& hit) { return *hit.alt.mr; });
    // With no ids to ask about, the hub is not called.
    if (cf_ids.empty() && mr_ids.empty()) {
        return {};
    }
    const auto asked = Clock::now();
    const auto answer = hub_by_external(hub.within(lookup_limit), cf_ids, mr_ids);
    if (!answer) {
        // A failure that comes no sooner than the limit is the limit's: the search simply goes on without it.
        if (Clock::now() - asked < lookup_limit) {
            log::line("[q7] by-external lỗi: {}", answer.error().to_string());
        }
        return {};
    }
    auto matches = index_by_external(*answer);
    log::line("[q7] by-external: {} id CF + {} id Modrinth ⇒ {} mục KVN (1 lượt Hub)", cf_ids.size(), mr_ids.size(),
              matches.size());
    return matches;
}

HubCrossIds verify_hub_hits(const Catalogs& catalogs, const std::vector<HubItem>& items)
{
    const auto projects = fetch_unchecked(catalogs.hub, items);
    const auto hashes = hashes_of(projects);
    if (hashes.fingerprints.empty() || hashes.sha1s.empty()) {
        return {};
    }
    Result<HubCrossIds> on_curseforge;
    Result<HubCrossIds> on_modrinth;
    // Each task writes its own result, and they are read after both have ended.
    run_together({
        [&] { on_curseforge = find_on_curseforge(catalogs.curseforge, hashes); },
        [&] { on_modrinth = find_on_modrinth(catalogs.modrinth, hashes); },
    });
    if (!on_curseforge || !on_modrinth) {
        return {};
    }
    for (const auto& project : projects) {
        // `[]` makes an entry for each fetched project, so an id with an empty list was checked
        // without a match, while an id that is absent was not checked. CurseForge keys come before
        // Modrinth ones.
        append((*on_curseforge)[project.item.id], (*on_modrinth)[project.item.id]);
    }
    return *on_curseforge;
}

} // namespace q7::app
