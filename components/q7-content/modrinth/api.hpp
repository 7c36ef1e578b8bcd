#pragma once

// The calls of Modrinth's API. An empty list of ids or hashes is answered without asking.

#include "q7-content/modrinth/client.hpp"
#include "q7-content/modrinth/records.hpp"
#include "q7-model/instance.hpp"

namespace q7::content {

template <class Record>
Result<Record> modrinth_get_json(const ModrinthClient& client, const std::string& path)
{
    return json::parse<Record>(TRY(modrinth_send(client, path)), client.base + path);
}

template <class Record>
Result<Record> modrinth_post_json(const ModrinthClient& client, const std::string& path, const json::Value& body)
{
    return json::parse<Record>(TRY(modrinth_send(client, path, body)), client.base + path);
}

/// By id or slug.
Result<MrProject> modrinth_project(const ModrinthClient& client, std::string_view id);
Result<std::vector<MrProject>> modrinth_projects(const ModrinthClient& client, const std::vector<std::string>& ids);

Result<MrVersion> modrinth_version(const ModrinthClient& client, std::string_view id);
Result<std::vector<MrVersion>> modrinth_versions(const ModrinthClient& client, const std::vector<std::string>& ids);

/// An empty list lets all pass.
struct MrVersionFilter {
    std::vector<std::string> loaders;
    std::vector<std::string> game_versions;
};

/// Newest first.
Result<std::vector<MrVersion>> modrinth_project_versions(const ModrinthClient& client, std::string_view project,
                                                         const MrVersionFilter& filter);

/// By lower-case SHA-1; a file that Modrinth does not know is left out.
using MrVersionsByHash = std::map<std::string, MrVersion>;

/// The version that holds each file.
Result<MrVersionsByHash> modrinth_versions_by_hash(const ModrinthClient& client, const std::vector<std::string>& sha1s);
/// The newest version of each file's project that passes `filter`.
Result<MrVersionsByHash> modrinth_latest_by_hash(const ModrinthClient& client, const std::vector<std::string>& sha1s,
                                                 const MrVersionFilter& filter);

struct MrQuery {
    std::string query;
    /// "relevance", "downloads", "follows", "newest" or "updated".
    std::string index = "relevance";
    std::uint32_t limit = 0;
    std::uint32_t offset = 0;
    std::optional<ContentKind> kind;
    std::optional<std::string> mc;
    std::optional<LoaderKind> loader;
};

Result<MrSearch> modrinth_search(const ModrinthClient& client, const MrQuery& query);

} // namespace q7::content
