#pragma once

// The version documents in the data folder: cached copies of Mojang's, and the only copies of the loaders' profiles.

#include "q7-meta/meta_client.hpp"
#include "q7-meta/version_json.hpp"

namespace q7::meta {

Result<fs::path> version_json_path(const DataPaths& paths, std::string_view id);

/// One document as it stands, not merged. One that the manifest lists is fetched unless the cached copy has the right
/// digest; any other must have been stored.
Result<VersionJson> fetch_version_json(const MetaClient& client, const VersionManifest& manifest, std::string_view id);

/// Saves a loader's profile under its id.
Result<void> store_version_json(const DataPaths& paths, const VersionJson& version);

struct VersionChain {
    /// The document with all its ancestors merged in.
    VersionJson version;
    /// The id of the last ancestor: the game version, whose client jar is used.
    std::string root_id;
};

Result<VersionChain> load_version_chain(const MetaClient& client, const VersionManifest& manifest, std::string_view id);

} // namespace q7::meta
