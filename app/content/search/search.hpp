#pragma once

#include "app/content/search/hit.hpp"

namespace q7::app {

class AppState;

struct SearchReq {
    std::string query;
    std::optional<ContentKind> content_type;
    std::optional<std::string> mc;
    std::optional<LoaderKind> loader;
    /// A `SearchSort`; anything else is relevance.
    std::optional<std::string> sort;
    /// From 0.
    std::uint32_t page = 0;
    /// For each catalog.
    std::uint32_t limit = 0;
    /// The `HitSource`s to ask; none means all.
    std::vector<std::string> sources;
};
Q7_RECORD_WITH(SearchReq, (from_array), query, content_type, mc, loader, sort, page, limit, (sources, defaulted));

struct SearchResult {
    std::uint64_t total = 0;
    std::uint32_t page = 0;
    bool more = false;
    std::vector<SearchHit> hits;
    std::optional<ErrorInfo> hub_error;
    std::optional<ErrorInfo> mr_error;
    std::optional<ErrorInfo> cf_error;
    /// CurseForge was wanted, but its gateway is disabled.
    bool cf_off = false;
    std::optional<std::uint64_t> hub_total;
    std::optional<std::uint64_t> mr_total;
    std::optional<std::uint64_t> cf_total;
};
Q7_RECORD(SearchResult, total, page, more, hits, hub_error, mr_error, cf_error, cf_off, hub_total, mr_total, cf_total);

/// Asks the catalogs at once and merges their pages. Fails only when every one that was wanted does.
Result<SearchResult> search(AppState& app, const SearchReq& request);

} // namespace q7::app
