#pragma once

#include "app/content/search/hit.hpp"

namespace q7::app {

enum class SearchSort { relevance, downloads, follows, newest, updated };
Q7_ENUM(SearchSort, relevance, downloads, follows, newest, updated);

/// An entry of the maker's catalog, and the keys of the projects elsewhere that it stands for.
struct ByExternalMatch {
    CatalogRef entry;
    std::vector<std::string> keys;
};

/// In the order of the entries' ids; those with a malformed one are left out.
std::vector<ByExternalMatch> index_by_external(const content::ByExternal& answer);

struct SourceHits {
    std::vector<SearchHit> curseforge;
    std::vector<SearchHit> modrinth;
    std::vector<SearchHit> hub;
};

/// One list, in which a project that several catalogs have appears once, as the first of them shows it.
std::vector<SearchHit> merge_search_hits(SourceHits hits, std::vector<ByExternalMatch> matches, SearchSort sort);

} // namespace q7::app
