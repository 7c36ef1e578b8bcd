/*
 * Plans and unpacks the files that a pack archive carries along. `files_below` picks and checks
 * entries, `check_room_for` adds up their declared sizes, and `extract_pack_overrides` writes them
 * and gives their digests. The first two write nothing, so a caller can refuse an archive before
 * it changes anything.
 */
#include "q7-pack/modpack/pack_archive.hpp"

#include "q7-base/digest.hpp"
#include "q7-base/text.hpp"
#include "q7-model/debug_escape.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <limits>

namespace q7::pack {

Result<archive::ZipReader> open_zip(const fs::path& path)
{
    return not_a_zip(archive::ZipReader::open(path));
}

Result<std::vector<OverrideEntry>> files_below(archive::ZipReader& zip, std::string_view prefix)
{
    std::vector<OverrideEntry> files;
    for (const auto& entry : zip.entries()) {
        // With the prefix `overrides/`, `overrides/config/a.txt` leaves `config/a.txt`, while the
        // folder's own entry leaves nothing and is skipped like a foreign name.
        const auto rest = text::strip_prefix(entry.name, prefix).value_or("");
        if (rest.empty() || entry.is_dir() || entry.link) {
            continue;
        }
        auto path = normalize_rel_path(rest);
        if (!path) {
            return path.error().with_detail("zip_entry", entry.name);
        }
        TRY(zip.check(entry));
        files.push_back({entry, std::move(*path)});
    }
    return files;
}

Result<void> check_entry_names(const archive::ZipReader& zip, std::string_view message)
{
    for (const auto& entry : zip.entries()) {
        const auto& name = entry.name;
        // Two dots alone are no offence: a name that has them, such as `a..b`, is refused only if
        // it cannot be normalized.
        if (name.starts_with('/') || name.starts_with('\\') || (name.contains("..") && !normalize_rel_path(name))) {
            return ErrorInfo(ErrorCode::unsafe_path, std::string(message)).with_detail("path", debug_escape(name));
        }
    }
    return {};
}

Result<void> check_room_for(std::span<const OverrideEntry> files, const fs::path& folder)
{
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t declared = 0;
    for (const auto& file : files) {
        // Stops at the maximum, since a sum that wrapped would look small: 10 more on the maximum
        // less 5 would give 4.
        declared = file.entry.size > most - declared ? most : declared + file.entry.size;
    }
    return os::check_room(folder, declared);
}

Result<FileDigests> extract_pack_overrides(archive::ZipReader& zip, std::span<const OverrideEntry> plan,
                                           const fs::path& game_dir, const std::stop_token& stop)
{
    FileDigests written;
    Hasher hasher(Algorithm::sha1);
    for (const auto& file : plan) {
        TRY(os::write_stream_atomic(game_dir / file.path, [&](const os::ByteSink& sink) {
            const auto hash_and_write = [&](std::string_view piece) {
                // Hashed on the way to the disk, so no file is read again.
                hasher.update(piece);
                return sink(piece);
            };
            return zip.stream(file.entry, hash_and_write, stop);
        }));
        written[file.path.str()] = hasher.finish_hex();
    }
    return written;
}

} // namespace q7::pack
