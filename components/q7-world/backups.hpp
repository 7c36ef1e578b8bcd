#pragma once

// Worlds as zip archives, "<dir>__<local time>.zip", in one folder for each instance. Callers make the backups of one
// instance take turns.

#include "q7-base/record.hpp"

#include <stop_token>

namespace q7::world {

/// How many backups of one world are kept.
inline constexpr std::size_t world_backup_keep = 5;

struct WorldBackup {
    std::string file;
    std::string world;
    std::uint64_t size_bytes = 0;
    std::int64_t created = 0; ///< Milliseconds since 1970.
};
Q7_RECORD(WorldBackup, file, world, size_bytes, created);

/// By descending file name, so each world's newest comes first.
std::vector<WorldBackup> list_world_backups(const fs::path& backups_dir);

/// Older backups are deleted only once the new one is whole and on the disk.
Result<WorldBackup> backup_world_zip(const fs::path& backups_dir, const fs::path& game_dir, std::string_view dir,
                                     const std::stop_token& stop = {});

/// Restores the archive as a new world, never over an existing one, and gives its folder's name.
Result<std::string> restore_world_backup(const fs::path& backups_dir, const fs::path& game_dir, std::string_view file,
                                         const std::stop_token& stop = {});

} // namespace q7::world
