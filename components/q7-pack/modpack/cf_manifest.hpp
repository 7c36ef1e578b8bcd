#pragma once

// A CurseForge modpack: a manifest that names files by their ids, and one folder of files that come with it.

#include "q7-model/instance.hpp"
#include "q7-pack/modpack/pack_archive.hpp"

namespace q7::pack {

struct CfManifestFile {
    std::uint32_t project_id = 0;
    std::uint32_t file_id = 0;
    bool required = true;
};

struct CfManifest {
    std::string name;
    /// The pack's own label for this version.
    std::string version;
    std::string mc;
    LoaderSpec loader;
    std::vector<CfManifestFile> files;
    /// The folder of the archive that is copied into the game folder.
    RelPath overrides;
};

/// Refusals have the reason `cfBadManifest`, or `cfLoader` for a loader that the launcher does not know.
Result<CfManifest> parse_cf_manifest(std::string_view bytes);

struct CfPack {
    archive::ZipReader zip;
    CfManifest manifest;
    std::vector<OverrideEntry> overrides;
};

/// Checks the manifest and every path, and writes nothing.
Result<CfPack> read_cf_manifest(const fs::path& path);

/// Whether the archive's `manifest.json` looks like CurseForge's, sound or not.
bool has_cf_manifest(archive::ZipReader& zip);
/// Whether the file is such an archive, and neither a Modrinth pack nor an exported instance too.
bool detect_pack_zip(const fs::path& path);

} // namespace q7::pack
