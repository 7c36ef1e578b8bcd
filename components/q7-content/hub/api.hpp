#pragma once

// The calls of the maker's catalog that concern entries and their files. Entries come back normalised, and an empty
// list of ids or hashes is answered without asking.

#include "q7-content/hub/client.hpp"
#include "q7-content/hub/records.hpp"
#include "q7-model/instance.hpp"
#include "q7-net/url.hpp"

namespace q7::content {

/// Gives an entry without a `source_url` its `url`. For entries that a caller has read itself.
void normalize_hub_item(HubItem& item);

/// What is empty or absent is not sent.
struct HubQuery {
    std::string q;
    std::vector<std::string> type;
    std::vector<std::string> sub;
    std::optional<std::string> action;
    std::optional<std::string> edition;
    std::optional<std::string> mc;
    std::optional<std::string> loader;
    std::optional<std::string> mc_mode;
    /// "popular", "relevance" or "updated".
    std::optional<std::string> sort;
    std::uint32_t page = 1;
    /// At most 50.
    std::uint32_t limit = 0;
    bool installable = false;
    /// Also the entries that name no game version.
    bool mc_any = false;
};

net::Query hub_search_query(const HubQuery& query);
/// One page of "/search", or of another list that takes the same query.
Result<HubSearch> hub_search(const HubClient& client, const HubQuery& query, std::string_view path = "/search");

/// A malformed id fails as `check_hub_id` does.
Result<HubProject> fetch_hub_project(const HubClient& client, std::string_view id);

/// The entry that provides a mod id for the game version and loader, if the catalog has one.
Result<std::optional<HubResolve>> hub_resolve(const HubClient& client, std::string_view mod_id, std::string_view mc,
                                              LoaderKind loader);

/// Asks about the first hundred of each.
Result<ByExternal> hub_by_external(const HubClient& client, std::vector<std::uint32_t> curseforge_ids,
                                   std::vector<std::string> modrinth_ids);

/// The ticket is for that very file, and its address is https.
Result<Ticket> fetch_download_ticket(const HubClient& client, std::string_view md5);

/// By lower-case SHA-1; a file that the catalog has no answer for is left out.
using HubVersionsByHash = std::map<std::string, HubVersion>;

Result<HubVersionsByHash> lookup_catalog_files(const HubClient& client, const std::vector<std::string>& sha1s);
/// The newest file of each file's entry for the game version and loader.
Result<HubVersionsByHash> hub_latest_by_hash(const HubClient& client, const std::vector<std::string>& sha1s,
                                             std::string_view mc, LoaderKind loader);

/// Whether the answer to deleting the share `code` says that it is gone.
bool is_deleted_reply(const json::Value& reply, std::string_view code);

} // namespace q7::content
