/*
 * Answers what the Hub knows about mods, for a search or for all the jars of an instance. For an
 * instance, the mod ids of the jars and the game's own id form one sorted key; the cache or the
 * Hub supplies the answers, and `group_lookup_mods` joins them to the jars again. Look-up answers
 * are sanitized before they are cached or returned, so a new request for them needs the same step.
 */
#include "app/catalog/guides.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/lists.hpp"
#include "q7-net/url.hpp"
#include "q7-store/instances.hpp"

#include <algorithm>

namespace q7::app {
namespace {

using namespace content;

constexpr std::size_t max_query_chars = 100;
constexpr std::size_t max_kind_chars = 30;
constexpr std::uint32_t max_search_page = 500;
constexpr std::uint32_t hits_per_page = 20;
constexpr std::size_t max_hits_kept = 50;
constexpr std::size_t ids_per_request = 100;
constexpr auto answer_lifetime = std::chrono::seconds(600);
constexpr std::size_t max_cached_answers = 32;
// Asked about together with the mods but not listed as one of them: its answer goes into
// `vanilla`.
constexpr std::string_view game_modid = "minecraft";

/// The catalog's answers by the set of mod ids asked about.
class LookupCache {
public:
    using Answer = std::shared_ptr<const LookupByModid>;

    // An entry past its lifetime counts as missing, but stays until `keep` replaces it or clears
    // the map. The shared pointer keeps an answer alive for a caller that still uses it when that
    // happens.
    Answer find(const std::string& key) const
    {
        const auto entries = entries_.lock();
        const auto* found = value_at(*entries, key);
        return found && Clock::now() - found->first < answer_lifetime ? found->second : nullptr;
    }

    void keep(const std::string& key, Answer answer)
    {
        auto entries = entries_.lock();
        if (entries->size() > max_cached_answers) {
            entries->clear();
        }
        (*entries)[key] = {Clock::now(), std::move(answer)};
    }

private:
    Guarded<std::map<std::string, std::pair<Clock::time_point, Answer>>> entries_;
};

std::vector<ModFile> mod_files(AppState& app, const Instance& instance)
{
    return instance_mod_files(app.instances().game_dir(instance.id), instance, app.part<ModMetaCache>());
}

// One to 30 lower-case letters or underscores: `block_entity` passes, `Block` and an empty text do
// not.
bool is_kind_word(std::string_view kind)
{
    return !kind.empty() && kind.size() <= max_kind_chars &&
           std::ranges::all_of(kind, [](char c) { return c == '_' || (c >= 'a' && c <= 'z'); });
}

// A result with neither sections nor a wiki page counts as unknown, so its jar goes to `without`
// unless another of its ids is known.
bool knows(const LookupMod& mod)
{
    return !mod.sections.empty() || mod.wiki.has_value();
}

// The jar's own order of ids decides when several are known. The id is returned in lower case, as
// the keys of `results` are, because the caller looks it up there again. The game's id is passed
// over, so that no jar is filed under the game.
std::optional<std::string> first_known_mod_id(const ModFile& jar, const std::map<std::string, LookupMod>& results)
{
    for (const auto& id : jar.mod_ids) {
        auto lower = text::to_lower(id);
        if (const auto* mod = value_at(results, lower); lower != game_modid && mod && knows(*mod)) {
            return lower;
        }
    }
    return std::nullopt;
}

// Zero for a mod that is known only by its wiki page, which therefore sorts behind those with
// entries.
std::uint64_t entry_count(const LookupMod& mod)
{
    std::uint64_t sum = 0;
    for (const auto& section : mod.sections) {
        sum += section.count;
    }
    return sum;
}

/// Asks a hundred ids at a time, so that none goes unasked however many mods there are.
Result<LookupByModid> ask_by_modid(const HubClient& hub, const std::vector<std::string>& ids)
{
    LookupByModid merged;
    // With 250 ids the rounds start at 0, 100 and 200, and the last one takes 50. If one request
    // fails, the whole call fails and the earlier answers are dropped.
    for (std::size_t start = 0; start < ids.size(); start += ids_per_request) {
        std::vector<std::string> encoded;
        for (const auto& id : std::span(ids).subspan(start, std::min(ids_per_request, ids.size() - start))) {
            // Encoded one by one before the join, so that the commas between the ids stay as they
            // are.
            encoded.push_back(net::percent_encode(id));
        }
        auto answer = TRY(hub_get_json<LookupByModid>(hub, "/lookup?modid=" + text::join(encoded, ",")));
        merged.results.merge(answer.results);
        std::ranges::move(answer.missing, std::back_inserter(merged.missing));
    }
    return merged;
}

} // namespace

Result<WikiLinks> wiki_links(AppState& app, std::string_view id)
{
    const auto instance = TRY(app.instances().load(id));
    return find_wiki_links(catalogs(app).hub, mod_files(app, instance), wiki_cache_path(app.paths().home()));
}

Result<LookupSearch> lookup_search(AppState& app, const std::optional<std::string>& modid, const std::string& q,
                                   const std::optional<std::string>& kind, const std::optional<std::uint32_t>& page)
{
    net::Query query;
    const bool by_mod = modid && !modid->empty();
    if (by_mod) {
        // The list helper serves as the check of a single id: if it is rejected, the list comes
        // back empty.
        const auto ids = sorted_unique_100({*modid});
        if (ids.empty()) {
            return ErrorInfo(ErrorCode::other, "bad modid");
        }
        query.add("modid", ids.front());
    }
    const auto words = clean_text(q, max_query_chars);
    // Tested after the cleaning, so a text of which nothing is left counts as absent. With a mod
    // id, an empty text is allowed.
    if (!by_mod && words.empty()) {
        return ErrorInfo(ErrorCode::other, "modid or query required");
    }
    query.add("q", words);
    if (kind && is_kind_word(*kind)) {
        query.add("kind", *kind);
    }
    // Pages count from 1: 0 becomes 1, 900 becomes 500, and no page means the first.
    query.add("page", std::clamp(page.value_or(1), 1U, max_search_page)).add("limit", hits_per_page);

    auto found = TRY(hub_get_json<LookupSearch>(catalogs(app).hub, query.after("/lookup/search")));
    // Bounds a reply that holds more than the 20 hits asked for, before work is done on each hit.
    keep_first(found.hits, max_hits_kept);
    std::ranges::for_each(found.hits, sanitize_lookup_entry);
    // Comes after the sanitizing, which may leave an id or a title empty.
    std::erase_if(found.hits, [](const LookupEntry& hit) { return hit.id.empty() || hit.title.empty(); });
    return found;
}

Result<LookupItem> lookup_item(AppState& app, std::string_view id)
{
    // The id becomes part of the request's path, so it is checked before the request is built.
    TRY(check_hub_id(id));
    auto item = TRY(hub_get_json<LookupItem>(catalogs(app).hub, "/lookup/item/" + encode_hub_id(id)));
    sanitize_lookup_item(item);
    return item;
}

Result<LookupInstance> lookup_instance(AppState& app, std::string_view id)
{
    const auto instance = TRY(app.instances().load(id));
    const auto jars = mod_files(app, instance);
    // Asked about even when the instance has no jars, so that `vanilla` can still be filled.
    std::vector<std::string> ids{std::string(game_modid)};
    for (const auto& jar : jars) {
        ids.insert(ids.end(), jar.mod_ids.begin(), jar.mod_ids.end());
    }
    // Sorted and without repeats, so the same mods give the same cache key in whatever order the
    // jars were read.
    ids = sorted_unique_mod_ids(ids);
    const auto key = text::join(ids, ",");

    auto& cache = app.part<LookupCache>();
    auto answer = cache.find(key);
    if (!answer) {
        const auto began = Clock::now();
        // No lock is held during the request, so a slow Hub does not block look-ups of other sets
        // of mods.
        auto fetched = TRY(ask_by_modid(catalogs(app).hub, ids));
        sanitize_lookup_mods(fetched);
        // The number of requests is rounded up: 250 ids make (250 + 99) / 100 = 3.
        log::line("[q7] tra cứu: {} modid ⇒ {} có dữ liệu, {} lượt Hub {} ms", ids.size(), fetched.results.size(),
                  (ids.size() + ids_per_request - 1) / ids_per_request, elapsed_since(began).count());
        answer = std::make_shared<const LookupByModid>(std::move(fetched));
        cache.keep(key, answer);
    }
    auto grouped = group_lookup_mods(jars, answer->results);
    if (const auto* game = value_at(answer->results, std::string(game_modid))) {
        grouped.vanilla = *game;
    }
    return grouped;
}

LookupInstance group_lookup_mods(const std::vector<ModFile>& jars, const std::map<std::string, LookupMod>& results)
{
    LookupInstance grouped{.mods_total = static_cast<std::uint32_t>(jars.size())};
    for (const auto& jar : jars) {
        const auto known = first_known_mod_id(jar, results);
        if (!known) {
            const auto& name = jar.name.value_or("");
            // The file name stands in for a missing name: `mods/a.jar` gives `a.jar`. Without a
            // slash, `rfind` gives `npos`, which wraps to 0 when 1 is added, and the whole text is
            // kept.
            grouped.without.push_back(name.empty() ? jar.file.substr(jar.file.rfind('/') + 1) : name);
            continue;
        }
        // Jars with the same known id share one row. The first jar makes the row, and later ones
        // add only their file.
        const auto same = std::ranges::find(grouped.mods, *known, &LookupInstanceMod::modid);
        if (same != grouped.mods.end()) {
            same->files.push_back(jar.file);
            continue;
        }
        // `at` cannot throw here, since the id was found in these same results.
        const auto& data = results.at(*known);
        const auto& name = !data.mod_name.empty() ? data.mod_name : jar.name.value_or(*known);
        grouped.mods.push_back({.modid = *known, .name = name, .files = {jar.file}, .data = data});
    }
    // Most entries first, and by name without regard to case where the counts are equal; a tie in
    // both keeps the order of the jars.
    std::ranges::stable_sort(grouped.mods, [](const LookupInstanceMod& a, const LookupInstanceMod& b) {
        const auto count_a = entry_count(a.data);
        const auto count_b = entry_count(b.data);
        return count_a != count_b ? count_a > count_b : text::to_unicode_lower(a.name) < text::to_unicode_lower(b.name);
    });
    // By the name in lower case, names that differ only in case in the order they came; a name that follows itself
    // goes.
    std::ranges::stable_sort(grouped.without, {}, text::to_unicode_lower);
    grouped.without.erase(std::ranges::unique(grouped.without).begin(), grouped.without.end());
    return grouped;
}

void register_guide_commands(Commands& commands)
{
    // The only handler here that passes on a cache path in the home folder.
    commands.async("wiki_links", wiki_links, {"id"}).writes_data();
    commands.async("lookup_search", lookup_search, {"modid", "q", "kind", "page"});
    commands.async("lookup_item", lookup_item, {"id"});
    commands.async("lookup_instance", lookup_instance, {"id"});
}

} // namespace q7::app
