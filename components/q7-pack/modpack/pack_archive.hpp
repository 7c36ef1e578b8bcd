#pragma once

// What the archives of modpacks and exported instances have in common.

#include "q7-archive/zip_reader.hpp"
#include "q7-base/units.hpp"
#include "q7-model/rel_path.hpp"

#include <map>
#include <span>

namespace q7::pack {

/// Of the document that describes a pack, which is read whole.
inline constexpr std::uint64_t max_manifest_bytes = 4 * MiB;

/// The reader's refusal of a damaged archive, a parse error, as that of a file that is no ZIP archive: "not a zip
/// file: " before its text, and the reason `badZip`. Any other failure, such as an unsafe name, keeps its words.
template <class T>
Result<T> not_a_zip(Result<T> read)
{
    if (failed_with(read, ErrorCode::parse)) {
        read.error().message.insert(0, "not a zip file: ");
        return std::move(read.error()).with_detail("reason", "badZip");
    }
    return read;
}

/// A file that is no ZIP archive is refused with the reason `badZip`.
Result<archive::ZipReader> open_zip(const fs::path& path);

/// A file of an archive that is copied as it is.
struct OverrideEntry {
    archive::ZipEntry entry;
    /// Below the folder that it is unpacked to.
    RelPath path;
};

/// The files whose names begin with `prefix`, in archive order, but for links. An unsafe rest fails, with the detail
/// `zip_entry`; a file whose bytes run into another entry's fails as its read would (`ZipReader::check`), so that an
/// archive is refused before anything is done for it.
Result<std::vector<OverrideEntry>> files_below(archive::ZipReader& zip, std::string_view prefix);

/// Fails with `unsafe_path` and `message` when any entry, wanted or not, is absolute or climbs out of the archive.
Result<void> check_entry_names(const archive::ZipReader& zip, std::string_view message);

/// Refuses, before a byte is written, files that together declare more than the free space where they go allows
/// (`os::check_room`). The sizes that an archive declares bound what its entries deliver.
Result<void> check_room_for(std::span<const OverrideEntry> files, const fs::path& folder);

/// SHA-1s by relative path.
using FileDigests = std::map<std::string, std::string>;

/// Streams each file into `game_dir`, where it replaces what has its name. Of two with one path the later wins.
Result<FileDigests> extract_pack_overrides(archive::ZipReader& zip, std::span<const OverrideEntry> plan,
                                           const fs::path& game_dir, const std::stop_token& stop);

} // namespace q7::pack
