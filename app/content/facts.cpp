/*
 * Asks Modrinth, CurseForge and the hub about installed content and brings their answers into one
 * form, `Facts`, under the key that was asked for. `Answers` stands between a caller and such a
 * question and remembers the results, so that known keys are not asked again. CurseForge finds
 * files by fingerprint, so `CfFingerprints` first works those out from the files and then
 * translates the matches back to SHA-1s.
 */
#include "app/content/facts.hpp"

#include "q7-base/threads.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/fingerprint.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::app {
namespace {

using namespace content;

std::vector<std::uint32_t> cf_ids(const Keys& keys)
{
    std::vector<std::uint32_t> ids;
    for (const auto& key : keys) {
        // A key that is no CurseForge id is dropped without an error, so the caller finds it
        // missing from the answer.
        if (const auto id = parse_cf_id(key)) {
            ids.push_back(*id);
        }
    }
    return ids;
}

} // namespace

std::map<std::string, std::optional<Facts>> Answers::about(Keys keys, const Ask& ask)
{
    sort_unique(keys);
    auto open = keys;
    std::erase_if(open, [this](const std::string& key) { return known_.lock()->contains(key); });
    // Asked without holding the lock, so other threads can read meanwhile, and two of them may ask
    // for the same key. With nothing open the catalog is not called.
    const auto answer = open.empty() ? FactsByKey() : ask(open);

    const auto known = known_.lock();
    // After a failure nothing is stored, so the keys stay open for the next call. After a success,
    // a key that the catalog left out is stored as none and not asked again.
    for (const auto& key : answer ? open : Keys()) {
        const auto* facts = value_at(*answer, key);
        (*known)[key] = facts ? std::optional(*facts) : std::nullopt;
    }
    std::map<std::string, std::optional<Facts>> answered;
    for (const auto& key : keys) {
        // For keys a, b and c with a known, an answer for b alone gives facts for a and b, and
        // none for c. Had the request failed, the result would hold a alone.
        if (const auto* facts = value_at(*known, key)) {
            answered.emplace(key, *facts);
        }
    }
    return answered;
}

Result<FactsByKey> ask_modrinth_by_sha1(const Catalogs& catalogs, const Keys& sha1s)
{
    FactsByKey facts;
    for (const auto& [sha1, version] : TRY(modrinth_versions_by_hash(catalogs.modrinth, sha1s))) {
        facts[sha1] = {
            .project_id = version.project_id, .version_id = version.id, .version_number = version.version_number};
    }
    return facts;
}

Result<FactsByKey> ask_modrinth_projects(const Catalogs& catalogs, const Keys& ids)
{
    FactsByKey facts;
    for (const auto& project : TRY(modrinth_projects(catalogs.modrinth, ids))) {
        facts[project.id] = {.slug = project.slug, .title = project.title, .icon_url = project.icon_url};
    }
    return facts;
}

Result<FactsByKey> ask_modrinth_versions(const Catalogs& catalogs, const Keys& ids)
{
    FactsByKey facts;
    for (const auto& version : TRY(modrinth_versions(catalogs.modrinth, ids))) {
        facts[version.id] = {.version_number = version.version_number};
    }
    return facts;
}

Result<FactsByKey> ask_hub_by_sha1(const Catalogs& catalogs, const Keys& sha1s)
{
    FactsByKey facts;
    for (const auto& [sha1, version] : TRY(lookup_catalog_files(catalogs.hub, sha1s))) {
        facts[sha1] = {.title = short_title(version.project_title.value_or("")),
                       .version_number = version.version_number};
    }
    return facts;
}

Result<FactsByKey> ask_curseforge_projects(const Catalogs& catalogs, const Keys& ids)
{
    FactsByKey facts;
    for (const auto& project : TRY(cf_mods(catalogs.curseforge, cf_ids(ids)))) {
        const auto icon = project.logo.value_or(CfLogo()).thumbnail_url.value_or("");
        facts[std::to_string(project.id)] = {
            .slug = project.slug, .title = project.name, .icon_url = is_https_url(icon) ? icon : ""};
    }
    return facts;
}

Result<FactsByKey> ask_curseforge_files(const Catalogs& catalogs, const Keys& ids)
{
    FactsByKey facts;
    for (const auto& file : TRY(cf_files(catalogs.curseforge, cf_ids(ids)))) {
        facts[std::to_string(file.id)] = {.version_number = file.display_name};
    }
    return facts;
}

Result<FactsByKey> CfFingerprints::ask(const Catalogs& catalogs, const Keys& sha1s,
                                       const std::map<std::string, fs::path>& paths)
{
    // Comes first so that no file is read when CurseForge cannot be asked.
    TRY(check_cf_enabled(catalogs.curseforge));
    parallel_for(sha1s.size(), processor_count(), [&](std::size_t index) {
        const auto& sha1 = sha1s[index];
        if (catalogs.http.quit_token().stop_requested() || by_sha1_.lock()->contains(sha1)) {
            return;
        }
        // A file that gives no fingerprint is left out without failing the rest, and is tried
        // again on the next call.
        if (const auto fingerprint = cf_fingerprint(paths.at(sha1))) {
            by_sha1_.lock()->emplace(sha1, *fingerprint);
        }
    });
    // The memory also holds files of earlier calls, so those not asked for now are taken out. This
    // is done on a copy, which leaves the lock free during the request.
    auto asked = by_sha1_.copy();
    std::erase_if(asked, [&](const auto& known) { return !contains(sha1s, known.first); });
    std::vector<std::uint32_t> fingerprints;
    std::ranges::transform(asked, std::back_inserter(fingerprints), [](const auto& known) { return known.second; });
    const auto files = TRY(cf_fingerprint_matches(catalogs.curseforge, fingerprints));

    FactsByKey facts;
    for (const auto& [sha1, fingerprint] : asked) {
        if (const auto* file = value_at(files, fingerprint)) {
            facts[sha1] = {.project_id = std::to_string(file->mod_id),
                           .version_id = std::to_string(file->id),
                           .version_number = file->display_name};
        }
    }
    return facts;
}

} // namespace q7::app
