#include "app/content/search/merge.hpp"

#include "q7-base/log.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"

namespace q7::app {
namespace {

using namespace content;
using Hits = std::vector<SearchHit>;
using Keys = std::vector<std::string>;

constexpr std::size_t date_chars = std::string_view("2024-05-01").size();

/// Whether they name the same CurseForge or Modrinth project; a common slug or title is not enough.
bool share_project_id(const Keys& a, const Keys& b)
{
    return std::ranges::any_of(a, [&](const std::string& key) {
        return (key.starts_with("cf:") || key.starts_with("mr:")) && contains(b, key);
    });
}

void expand_keys(SearchHit& hit, const std::vector<ByExternalMatch>& matches)
{
    const auto own = hit.keys;
    for (const auto& match : matches) {
        if (share_project_id(match.keys, own)) {
            append(hit.keys, match.keys);
        }
    }
    sort_unique(hit.keys);
}

void mention(SearchHit& hit, HitSource source)
{
    hit.also.push_back(source);
    sort_unique(hit.also);
}

void link_to_catalog(SearchHit& hit, const CatalogRef& entry)
{
    if (!hit.alsokvn) {
        hit.alsokvn = entry;
        hit.alt.hub = entry.id;
    }
    mention(hit, HitSource::hubkvn);
}

CatalogRef entry_of(const SearchHit& hub_hit)
{
    return {.id = hub_hit.info.id, .source_url = hub_hit.source_url};
}

/// Folds each of `hits` into the first CurseForge or Modrinth hit with a key in common, or appends it. Counts the
/// folds.
std::size_t fold_in(Hits& merged, Hits hits)
{
    std::size_t folds = 0;
    for (auto& hit : hits) {
        const auto same = std::ranges::find_if(merged, [&](const SearchHit& other) {
            return other.source != HitSource::hubkvn && share_any(other.keys, hit.keys);
        });
        if (same == merged.end()) {
            merged.push_back(std::move(hit));
            continue;
        }
        ++folds;
        same->position = std::min(same->position, hit.position);
        if (hit.source == HitSource::hubkvn) {
            link_to_catalog(*same, entry_of(hit));
        } else {
            mention(*same, hit.source);
            same->alt.mr = same->alt.mr ? same->alt.mr : hit.alt.mr;
            append(same->keys, hit.keys);
            sort_unique(same->keys);
        }
    }
    return folds;
}

void link_matches(Hits& merged, const std::vector<ByExternalMatch>& matches)
{
    for (const auto& match : matches) {
        const auto same = std::ranges::find_if(
            merged, [&](const SearchHit& hit) { return !hit.alsokvn && share_project_id(match.keys, hit.keys); });
        if (same != merged.end()) {
            link_to_catalog(*same, match.entry);
        }
    }
}

/// Only Modrinth counts followers, so "follows" goes by downloads too.
std::strong_ordering compare(const SearchHit& a, const SearchHit& b, SearchSort sort)
{
    switch (sort) {
    case SearchSort::downloads:
    case SearchSort::follows:
        return b.info.downloads <=> a.info.downloads;
    case SearchSort::newest:
    case SearchSort::updated:
        return b.info.date_modified.substr(0, date_chars) <=> a.info.date_modified.substr(0, date_chars);
    default:
        return a.position <=> b.position;
    }
}

} // namespace

std::vector<ByExternalMatch> index_by_external(const ByExternal& answer)
{
    std::map<std::string, ByExternalMatch> index;
    const auto add = [&](const std::vector<ExtItem>& items, const std::string& key) {
        for (const auto& item : items) {
            if (check_hub_id(item.id)) {
                const auto link = is_korvane_url(item.source_url) ? std::optional(item.source_url) : std::nullopt;
                index.try_emplace(item.id, ByExternalMatch{.entry = {item.id, link}}).first->second.keys.push_back(key);
            }
        }
    };
    for (const auto& [id, items] : answer.curseforge) {
        add(items, "cf:" + id);
    }
    for (const auto& [id, items] : answer.modrinth) {
        add(items, mr_key(id));
        if (const auto* second_id = value_at(answer.modrinth_ids, id)) {
            add(items, mr_key(*second_id));
        }
    }
    std::vector<ByExternalMatch> matches;
    std::ranges::transform(index, std::back_inserter(matches), [](const auto& entry) { return entry.second; });
    return matches;
}

Hits merge_search_hits(SourceHits hits, std::vector<ByExternalMatch> matches, SearchSort sort)
{
    for (const auto& hit : hits.hub) {
        matches.push_back({.entry = entry_of(hit), .keys = hit.keys});
    }
    for (auto* list : {&hits.curseforge, &hits.modrinth}) {
        std::ranges::for_each(*list, [&](SearchHit& hit) { expand_keys(hit, matches); });
    }

    auto merged = std::move(hits.curseforge);
    const auto modrinth_folds = fold_in(merged, std::move(hits.modrinth));
    link_matches(merged, matches);
    const auto hub_folds = fold_in(merged, std::move(hits.hub));
    if (modrinth_folds + hub_folds > 0) {
        log::line("[q7] Discover gộp: Modrinth vào CurseForge {} · Korvane vào CF/MR {}", modrinth_folds, hub_folds);
    }

    std::ranges::stable_sort(merged, [sort](const SearchHit& a, const SearchHit& b) {
        const auto order = compare(a, b, sort);
        return std::is_eq(order) ? a.source < b.source : std::is_lt(order);
    });
    return merged;
}

} // namespace q7::app
