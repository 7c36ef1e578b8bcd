#pragma once

// The one form in which a project of any catalog is shown in a list.

#include "q7-content/curseforge/records.hpp"
#include "q7-content/hub/records.hpp"
#include "q7-content/modrinth/records.hpp"

namespace q7::app {

/// In the order that breaks ties.
enum class HitSource { curseforge, modrinth, hubkvn };
Q7_ENUM(HitSource, curseforge, modrinth, hubkvn);

struct ProjectInfo {
    std::string id;
    std::string slug;
    std::string title;
    std::string description;
    ContentKind content_type = ContentKind::mod;
    std::uint64_t downloads = 0;
    std::uint64_t follows = 0;
    std::optional<std::string> icon_url;
    std::string author;
    std::vector<std::string> categories;
    std::vector<std::string> versions;
    std::string date_modified;
};
Q7_RECORD(ProjectInfo, id, slug, title, description, content_type, downloads, follows, icon_url, author, categories,
          versions, date_modified);

/// The project's id in each catalog that is known to have it.
struct AltIds {
    std::optional<std::uint32_t> cf;
    std::optional<std::string> mr;
    std::optional<std::string> hub;
};
Q7_RECORD(AltIds, cf, mr, hub);

struct CatalogRef {
    std::string id;
    std::optional<std::string> source_url;
};
Q7_RECORD(CatalogRef, id, source_url);

struct McMatchView {
    std::optional<std::string> mc;
    std::optional<std::string> loader;
    bool installable = false;
    std::optional<std::string> file;
};
Q7_RECORD(McMatchView, mc, loader, installable, file);

/// Who found that only the maker's catalog has an entry: the catalog itself, or we by the entry's files.
enum class OnlyInCatalog { checked, verified };
Q7_ENUM(OnlyInCatalog, checked, verified);

struct SearchHit {
    ProjectInfo info;
    HitSource source = HitSource::hubkvn;
    /// Its page on the maker's site.
    std::optional<std::string> source_url;
    /// Its page on CurseForge.
    std::optional<std::string> website_url;
    std::string action{content::install_action};
    bool installable = true;
    std::vector<HitSource> also;
    std::optional<CatalogRef> alsokvn;
    std::optional<OnlyInCatalog> onlykvn;
    AltIds alt;
    /// Hits with a key in common are one project: "cf:238222", "mr:u6dRKJwZ", "slug:jei", "name:justenoughitems".
    std::vector<std::string> keys;
    std::optional<McMatchView> mc_match;
    /// Its place in its own catalog's answer.
    std::size_t position = 0;
};
Q7_RECORD(SearchHit, (info, flattened), source, source_url, website_url, action, installable, also, alsokvn, onlykvn,
          alt, keys, mc_match);

std::string cf_key(std::uint32_t project);
std::string mr_key(std::string_view project);

/// What the search has found out about a catalog entry by its files' hashes.
struct HubEvidence {
    /// The key of the Modrinth project that has its primary file.
    std::optional<std::string> primary_on_modrinth;
    /// The keys of the projects that have any of its files; none when that was not looked into.
    std::optional<std::vector<std::string>> cross_keys;
};

SearchHit search_item_from_cf(const content::CfMod& project, std::size_t position);
SearchHit search_item_from_modrinth(const content::MrHit& project, std::size_t position);
SearchHit search_item_from_hub(const content::HubItem& item, std::size_t position, const HubEvidence& evidence);

} // namespace q7::app
