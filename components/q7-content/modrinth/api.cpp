/*
 * Builds the paths, query strings and bodies of Modrinth's calls and parses the answers into
 * records. Lookups by id are split into batches, lookups by hash go out as one POST, and lists
 * inside a query string are written as compact JSON. Sending, waiting and retrying are left to
 * `modrinth_send`, which the JSON helpers in the header call.
 */
#include "q7-content/modrinth/api.hpp"

#include "q7-content/kinds.hpp"
#include "q7-content/lists.hpp"
#include "q7-net/url.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

// The ids travel in the address, so this bounds its length. 200 ids make three requests, of 80, 80
// and 40.
constexpr std::size_t ids_per_request = 80;
constexpr std::uint32_t max_hits = 100;

template <class Record>
Result<std::vector<Record>> get_many(const ModrinthClient& client, std::string_view path,
                                     const std::vector<std::string>& ids)
{
    // The batches run one after another, and a failing one discards the records already fetched.
    // With no ids the loop inside doesn't run, so the result is an empty list without a request.
    return fetch_in_batches(ids, ids_per_request, [&](const std::vector<std::string>& batch) {
        return modrinth_get_json<std::vector<Record>>(client,
                                                      net::Query().add("ids", json::compact(batch)).after(path));
    });
}

Result<MrVersionsByHash> post_hashes(const ModrinthClient& client, const std::string& path,
                                     const std::vector<std::string>& sha1s, json::Value body = {})
{
    if (sha1s.empty()) {
        return MrVersionsByHash();
    }
    // `body` may already hold the loader and game version filter; the hashes are added beside it.
    body.set("hashes", json::to_value(sha1s));
    body.set("algorithm", "sha1");
    return modrinth_post_json<MrVersionsByHash>(client, path, body);
}

template <class Item>
void add_json_list(net::Query& query, std::string_view name, const std::vector<Item>& list)
{
    // An empty list is left out altogether, so that it sets no condition, instead of being sent as
    // "[]".
    if (!list.empty()) {
        query.add(name, json::compact(list));
    }
}

/// A hit must match every group.
std::vector<std::vector<std::string>> facets_of(const MrQuery& query)
{
    // The outer list means "and", an inner one "or"; here each group has a single entry. A search
    // for mods for 1.20.1 on legacyfabric gives [["project_type:mod"], ["versions:1.20.1"],
    // ["categories:legacy-fabric"]].
    std::vector<std::vector<std::string>> groups;
    if (query.kind) {
        groups.push_back({fmt::format("project_type:{}", content_kind_name(*query.kind))});
    }
    if (query.mc) {
        groups.push_back({"versions:" + *query.mc});
    }
    if (query.loader) {
        groups.push_back({fmt::format("categories:{}", catalog_loader_name(*query.loader))});
    }
    return groups;
}

} // namespace

Result<MrProject> modrinth_project(const ModrinthClient& client, std::string_view id)
{
    // Encoding keeps a slash or question mark in the id from changing the path.
    return modrinth_get_json<MrProject>(client, "/project/" + net::percent_encode(id));
}

Result<std::vector<MrProject>> modrinth_projects(const ModrinthClient& client, const std::vector<std::string>& ids)
{
    return get_many<MrProject>(client, "/projects", ids);
}

Result<MrVersion> modrinth_version(const ModrinthClient& client, std::string_view id)
{
    return modrinth_get_json<MrVersion>(client, "/version/" + net::percent_encode(id));
}

Result<std::vector<MrVersion>> modrinth_versions(const ModrinthClient& client, const std::vector<std::string>& ids)
{
    return get_many<MrVersion>(client, "/versions", ids);
}

Result<std::vector<MrVersion>> modrinth_project_versions(const ModrinthClient& client, std::string_view project,
                                                         const MrVersionFilter& filter)
{
    net::Query query;
    add_json_list(query, "loaders", filter.loaders);
    add_json_list(query, "game_versions", filter.game_versions);
    const auto path = fmt::format("/project/{}/version", net::percent_encode(project));
    return modrinth_get_json<std::vector<MrVersion>>(client, query.after(path));
}

Result<MrVersionsByHash> modrinth_versions_by_hash(const ModrinthClient& client, const std::vector<std::string>& sha1s)
{
    return post_hashes(client, "/version_files", sha1s);
}

Result<MrVersionsByHash> modrinth_latest_by_hash(const ModrinthClient& client, const std::vector<std::string>& sha1s,
                                                 const MrVersionFilter& filter)
{
    // Unlike in `modrinth_project_versions`, both filter lists are sent even when they are empty.
    return post_hashes(client, "/version_files/update", sha1s,
                       json::Object{{"loaders", json::to_value(filter.loaders)},
                                    {"game_versions", json::to_value(filter.game_versions)}});
}

Result<MrSearch> modrinth_search(const ModrinthClient& client, const MrQuery& query)
{
    net::Query terms;
    terms.add("query", query.query)
        .add("index", query.index)
        .add("limit", std::clamp(query.limit, 1U, max_hits))
        .add("offset", query.offset);
    add_json_list(terms, "facets", facets_of(query));
    return modrinth_get_json<MrSearch>(client, terms.after("/search"));
}

} // namespace q7::content
