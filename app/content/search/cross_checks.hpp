#pragma once

// Finds out which hits of different catalogs are one project. Each check has a short deadline, and finds nothing when
// it fails: the page is then only less well merged.

#include "app/content/search/merge.hpp"
#include "q7-content/catalogs.hpp"

namespace q7::app {

/// By the entry's id, the key of the Modrinth project that has its primary file.
std::map<std::string, std::string> find_primary_files(const content::ModrinthClient& modrinth,
                                                      const std::vector<content::HubItem>& items);

/// Asks the maker's catalog which of its entries the CurseForge and Modrinth hits are.
std::vector<ByExternalMatch> match_by_external(const content::HubClient& hub, const SourceHits& hits);

/// By the entry's id, the keys of the projects that have any of its files. Only the first few entries that the catalog
/// has not checked itself are looked into, and only both other catalogs' answers together count.
using HubCrossIds = std::map<std::string, std::vector<std::string>>;
HubCrossIds verify_hub_hits(const content::Catalogs& catalogs, const std::vector<content::HubItem>& items);

} // namespace q7::app
