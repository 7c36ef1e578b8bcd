#include "app/content/search/search.hpp"

#include "app/content/catalogs.hpp"
#include "app/content/search/cross_checks.hpp"
#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/files.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::app {
namespace {

using namespace content;

constexpr std::uint32_t max_page_size = 50;
constexpr std::uint32_t last_page = std::numeric_limits<std::uint32_t>::max() / max_page_size;
constexpr std::size_t max_hub_version_bytes = 20;

/// The request, within its limits.
struct SourceQuery : SearchReq {
    explicit SourceQuery(const SearchReq& request)
        : SearchReq(request), order(enum_from<SearchSort>(sort.value_or("")).value_or(SearchSort::relevance))
    {
        limit = std::clamp(limit, 1U, max_page_size);
        page = std::min(page, last_page);
        if (mc == "") {
            mc.reset();
        }
    }

    SearchSort order;

    std::uint32_t offset() const { return page * limit; }
    bool wants(HitSource source) const { return sources.empty() || contains(sources, enum_name(source)); }
    bool has_loader() const { return loader && loader != LoaderKind::vanilla; }
};

/// Neither a total nor an error when the catalog was not asked.
template <class Hit>
struct SourcePage {
    std::vector<Hit> hits;
    std::optional<std::uint64_t> total;
    std::optional<ErrorInfo> error;

    template <class Answer>
    void take(Result<Answer> answer, std::uint64_t Answer::* count)
    {
        if (answer) {
            hits = std::move(answer->hits);
            total = (*answer).*count;
        } else {
            error = std::move(answer.error());
        }
    }

    bool has_more(const SourceQuery& query) const
    {
        return !hits.empty() && total >= std::uint64_t{query.offset()} + query.limit;
    }
};

struct Pages {
    SourcePage<HubItem> hub;
    SourcePage<MrHit> modrinth;
    SourcePage<CfMod> curseforge;
    std::map<std::string, std::string> primary_files;
};

/// How the other two catalogs name an order of Modrinth's.
std::pair<const char*, CfSortField> sort_names(SearchSort sort)
{
    switch (sort) {
    case SearchSort::downloads:
    case SearchSort::follows:
        return {"popular", CfSortField::total_downloads};
    case SearchSort::newest:
        return {"updated", CfSortField::released};
    case SearchSort::updated:
        return {"updated", CfSortField::last_updated};
    default:
        return {"relevance", CfSortField::popularity};
    }
}

HubQuery hub_query(const SourceQuery& query)
{
    HubQuery terms{
        .q = query.query,
        .sub = {"www"},
        .sort = sort_names(query.order).first,
        .page = query.page + 1,
        .limit = query.limit,
        .mc_any = true,
    };
    for (const auto kind : query.content_type ? std::vector{*query.content_type} : enum_values<ContentKind>()) {
        terms.type.emplace_back(content_kind_name(kind));
    }
    if (query.mc && !text::trim(*query.mc).empty() && query.mc->size() <= max_hub_version_bytes) {
        terms.mc = query.mc;
    }
    if (query.has_loader()) {
        terms.loader = catalog_loader_name(*query.loader);
    }
    return terms;
}

MrQuery modrinth_query(const SourceQuery& query)
{
    return {
        .query = query.query,
        .index = std::string(enum_name(query.order)),
        .limit = query.limit,
        .offset = query.offset(),
        .kind = query.content_type,
        .mc = query.mc,
        .loader = query.loader,
    };
}

CfSearchQuery cf_query(const SourceQuery& query)
{
    const auto kind = query.content_type.value_or(ContentKind::mod);
    const bool by_loader = query.has_loader() && (kind == ContentKind::mod || kind == ContentKind::modpack);
    return {
        .class_id = cf_class_id(kind),
        .query = query.query,
        .game_version = query.mc,
        .mod_loader_type = by_loader ? std::optional(cf_loader_types(*query.loader).front()) : std::nullopt,
        .sort_field = sort_names(query.order).second,
        .sort_desc = true,
        .index = query.offset(),
        .page_size = query.limit,
    };
}

/// CurseForge ranks by popularity alone, which buries a project under its add-ons.
void put_exact_matches_first(std::vector<CfMod>& hits, std::string_view query)
{
    const auto normalized = [](std::string_view name) {
        return text::keep_alphanumerics(text::to_unicode_lower(name));
    };
    const auto wanted = normalized(query);
    if (!wanted.empty()) {
        std::ranges::stable_partition(hits, [&](const CfMod& project) {
            return normalized(project.slug) == wanted || strip_kind_suffix(project.name) == wanted;
        });
    }
}

Result<Pages> ask_sources(const Catalogs& catalogs, const SourceQuery& query)
{
    const bool asks_hub = query.wants(HitSource::hubkvn);
    const bool asks_modrinth = query.wants(HitSource::modrinth);
    const bool asks_cf = query.wants(HitSource::curseforge) && query.content_type != ContentKind::world &&
                         !cf_disabled_reason(catalogs.curseforge);
    Pages pages;
    std::vector<std::function<void()>> searches;
    if (asks_modrinth) {
        searches.emplace_back([&] {
            pages.modrinth.take(modrinth_search(catalogs.modrinth, modrinth_query(query)), &MrSearch::total_hits);
        });
    }
    if (asks_hub) {
        searches.emplace_back([&] {
            pages.hub.take(hub_search(catalogs.hub, hub_query(query)), &HubSearch::total);
            pages.primary_files = find_primary_files(catalogs.modrinth, pages.hub.hits);
        });
    }
    if (asks_cf) {
        searches.emplace_back(
            [&] { pages.curseforge.take(cf_search(catalogs.curseforge, cf_query(query)), &CfSearch::total); });
    }
    run_together(searches);

    if (!pages.modrinth.total && !pages.hub.total && !pages.curseforge.total) {
        for (const auto& error : {pages.modrinth.error, pages.hub.error, pages.curseforge.error}) {
            if (error) {
                return *error;
            }
        }
    }
    if (query.page == 0) {
        put_exact_matches_first(pages.curseforge.hits, query.query);
    }
    return pages;
}

template <class Map>
std::optional<typename Map::mapped_type> copy_at(const Map& map, const std::string& key)
{
    const auto* value = value_at(map, key);
    return value ? std::optional(*value) : std::nullopt;
}

std::vector<SearchHit> merged_hits(const Catalogs& catalogs, const SourceQuery& query, const Pages& pages)
{
    SourceHits hits;
    for (const auto& project : pages.curseforge.hits) {
        hits.curseforge.push_back(search_item_from_cf(project, hits.curseforge.size()));
    }
    for (const auto& project : pages.modrinth.hits) {
        hits.modrinth.push_back(search_item_from_modrinth(project, hits.modrinth.size()));
    }

    std::vector<ByExternalMatch> matches;
    HubCrossIds cross_ids;
    if (pages.hub.total) {
        const bool verifies =
            query.wants(HitSource::curseforge) && query.wants(HitSource::modrinth) && !text::trim(query.query).empty();
        run_together({
            [&] { matches = match_by_external(catalogs.hub, hits); },
            [&] { cross_ids = verifies ? verify_hub_hits(catalogs, pages.hub.hits) : HubCrossIds(); },
        });
    }
    for (const auto& item : pages.hub.hits) {
        const HubEvidence evidence{copy_at(pages.primary_files, item.id), copy_at(cross_ids, item.id)};
        hits.hub.push_back(search_item_from_hub(item, hits.hub.size(), evidence));
    }
    return merge_search_hits(std::move(hits), std::move(matches), query.order);
}

} // namespace

Result<SearchResult> search(AppState& app, const SearchReq& request)
{
    const SourceQuery query(request);
    const auto pages = TRY(ask_sources(catalogs(app), query));
    const auto& [hub, modrinth, curseforge, primary_files] = pages;
    auto hits = merged_hits(catalogs(app), query, pages);
    const bool cf_disabled = cf_disabled_reason(catalogs(app).curseforge).has_value();
    return SearchResult{
        .total = hub.total.value_or(0) + modrinth.total.value_or(0) + curseforge.total.value_or(0),
        .page = request.page,
        .more = hub.has_more(query) || modrinth.has_more(query) || curseforge.has_more(query),
        .hits = std::move(hits),
        .hub_error = hub.error,
        .mr_error = modrinth.error,
        .cf_error = cf_disabled ? curseforge.error.value_or(cf_disabled_error()) : curseforge.error,
        .cf_off = cf_disabled && query.wants(HitSource::curseforge),
        .hub_total = hub.total,
        .mr_total = modrinth.total,
        .cf_total = curseforge.total,
    };
}

} // namespace q7::app
