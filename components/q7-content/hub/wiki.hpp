#pragma once

// Which page of the maker's wiki is about which mod.

#include "q7-content/folder/inventory.hpp"
#include "q7-content/hub/client.hpp"
#include "q7-content/hub/records.hpp"

namespace q7::content {

struct WikiPage {
    std::string url;
    std::string title;
};
Q7_RECORD(WikiPage, url, title);

/// What the catalog has answered so far, by mod id.
struct WikiCache {
    struct Entry {
        /// None when the catalog knows no page.
        std::optional<WikiPage> page;
        /// In Unix seconds.
        std::uint64_t at = 0;
    };

    std::uint32_t v = 0;
    std::map<std::string, Entry> by_modid;

    /// Null when it is time to ask again: after a week, or a day when there was no page.
    const Entry* fresh_entry(const std::string& mod_id, Timestamp now) const;
    void remember(const std::string& mod_id, std::optional<WikiPage> page, Timestamp now);
};
Q7_RECORD(WikiCache::Entry, page, at);
Q7_RECORD_WITH(WikiCache, (snake_case, defaulted), v, by_modid);

fs::path wiki_cache_path(const fs::path& data_home);
/// Empty when the file is missing or damaged.
WikiCache load_wiki_cache(const fs::path& path);
/// A failure leaves the old file, and costs only a few requests later.
void save_wiki_cache(const fs::path& path, WikiCache cache);

std::optional<std::string> hub_item_modid(const HubItem& item);

/// Whether a page that a search found is about the mod: its address begins with the id, or its title shares a telling
/// word with the mod's name.
bool wiki_page_fits(std::string_view mod_id, const std::optional<std::string>& mod_name, const WikiPage& page);

/// The catalog's answer about a list of mod ids.
struct WikiHit {
    std::string id;
    std::string title;
    std::string url;
    std::string source_url;
};
Q7_RECORD_WITH(WikiHit, (snake_case, defaulted), id, title, url, source_url);

struct WikiByModid {
    std::map<std::string, WikiHit> results;
};
Q7_RECORD_WITH(WikiByModid, (snake_case, defaulted), results);

struct WikiLink {
    std::string modid;
    std::string url;
    std::string title;

    bool operator==(const WikiLink&) const = default;
};
Q7_RECORD(WikiLink, modid, url, title);

/// By the file of each mod that has a page.
using WikiLinks = std::map<std::string, WikiLink>;

/// Trimmed and in lower case; none unless it is 2 to 64 of "a-z0-9_-".
std::optional<std::string> normalize_wiki_modid(std::string_view id);

/// Asks the catalog's wiki by mod id, a hundred at a time, and what the cache at `cache_path` does not already know.
/// When that fails, the catalog's search for the ids in groups stands in. Nothing but a missing instance fails.
WikiLinks find_wiki_links(const HubClient& client, const std::vector<ModFile>& files, const fs::path& cache_path);

} // namespace q7::content
