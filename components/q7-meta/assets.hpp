#pragma once

// The game's sounds, languages and icons: listed by name in an index, and kept once each under their digest.

#include "q7-base/record.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/download.hpp"

#include <stop_token>

namespace q7::meta {

struct AssetObject {
    std::string hash;
    std::uint64_t size = 0;
};
Q7_RECORD(AssetObject, hash, size);

struct AssetIndex {
    std::map<std::string, AssetObject> objects;
    /// The game finds its assets by name, in `virtual_assets_path`.
    bool is_virtual = false;
    /// The game finds them by name in "resources" of its own folder.
    bool map_to_resources = false;
};
Q7_RECORD(AssetIndex, objects, (is_virtual, key("virtual"), defaulted), (map_to_resources, snake_case, defaulted));

Result<AssetIndex> parse_asset_index(std::string_view bytes, std::string_view source);

/// These paths lie below the shared folder.
Result<RelPath> asset_index_path(std::string_view index_id);
Result<RelPath> virtual_assets_path(std::string_view index_id);

/// One file for each distinct content, fetched from `asset_host`.
Result<std::vector<net::FileSpec>> plan_asset_objects(const AssetIndex& index, std::string_view asset_host);

/// Links or copies each installed object into `target_dir` under its name, unless a file of its size is there.
/// Gives the number of files placed.
Result<std::uint64_t> lay_out_assets(const AssetIndex& index, const fs::path& shared_dir, const fs::path& target_dir,
                                     const std::stop_token& stop);

} // namespace q7::meta
