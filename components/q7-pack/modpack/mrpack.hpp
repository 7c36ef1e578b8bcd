#pragma once

// A Modrinth modpack: an index of files to download, and folders of files that come with it.

#include "q7-model/instance.hpp"
#include "q7-net/download.hpp"
#include "q7-pack/modpack/pack_archive.hpp"

namespace q7::pack {

inline constexpr std::string_view mrpack_index_name = "modrinth.index.json";

struct PackFile {
    /// Its path lies below the game folder; it has a SHA-1, a SHA-512 and https URLs only.
    net::FileSpec request;
    bool client_unsupported = false;
};

struct PackIndex {
    std::string name;
    /// The pack's own label for this version.
    std::string version_id;
    std::string mc;
    LoaderSpec loader;
    std::vector<PackFile> files;
};

/// `pack` only names the source in errors.
Result<PackIndex> check_pack_index(std::string_view bytes, const fs::path& pack);

struct MrPack {
    archive::ZipReader zip;
    PackIndex index;
    /// `overrides/`, then `client-overrides/`.
    std::vector<OverrideEntry> overrides;
    /// Of the whole file.
    std::string sha1;
};

/// Checks the index and every path, and writes nothing.
Result<MrPack> read_mrpack(const fs::path& path);

} // namespace q7::pack
