#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

/// Single files and folders. Every failure is `ErrorInfo::from_io` with the path concerned, so a missing one has the
/// code notFound. Contents are bytes held in a `std::string`.
namespace q7::os {

Result<std::string> read_file(const fs::path& path);
/// Nothing when the file does not exist; any other failure stays one.
Result<std::optional<std::string>> read_file_if_exists(const fs::path& path);
/// Fails with `file_too_large` instead of reading more than `limit` bytes.
Result<std::string> read_file_capped(const fs::path& path, std::uint64_t limit);
/// The first or the last `count` bytes, or all of a shorter file.
Result<std::string> read_file_head(const fs::path& path, std::uint64_t count);
Result<std::string> read_file_tail(const fs::path& path, std::uint64_t count);

/// Follows symbolic links.
Result<FileInfo> file_info(const fs::path& path);
/// Describes a symbolic link itself.
Result<FileInfo> link_info(const fs::path& path);

/// These three follow links, and are false for what cannot be examined.
bool path_exists(const fs::path& path);
bool is_file(const fs::path& path);
bool is_dir(const fs::path& path);
/// Whether the name is taken, be it by a link that leads nowhere.
bool name_taken(const fs::path& path);

/// Absolute, with every link of the existing part resolved; the rest need not exist.
fs::path real_path(const fs::path& path);
/// Absolute and without "." or "..", by its text alone.
fs::path absolute_path(const fs::path& path);

struct DirEntry {
    /// Bytes: not always UTF-8.
    std::string name;
    fs::path path;
    /// Of the entry itself: a link is not followed.
    FileInfo info;
};

/// Puts on the disk all that has been written to the file system that holds `path`: one wait for many new files.
Result<void> sync_file_system(const fs::path& path);

/// Fails with `no_space_on_device`, and the details `needed` and `free`, when `bytes` written into `folder` would leave
/// its file system less free than a margin that the game and the system need. `folder` need not exist yet.
Result<void> check_room(const fs::path& folder, std::uint64_t bytes);

/// Sorted by name in byte order. An entry that vanishes meanwhile is left out.
Result<std::vector<DirEntry>> list_dir(const fs::path& dir);
/// The same, with no entries for a folder that does not exist.
Result<std::vector<DirEntry>> list_dir_if_exists(const fs::path& dir);

/// Creates the folder and its missing parents; an existing one is fine.
Result<void> create_dirs(const fs::path& dir);
/// `create_dirs` of the folder that holds `path`.
Result<void> create_parent_dirs(const fs::path& path);
/// Creates exactly this folder, in a parent that exists. False when the name is taken: of racing callers one wins.
Result<bool> create_new_dir(const fs::path& dir, Mode mode = 0777);

/// Removes a file or a link, never what the link leads to. A missing one is notFound.
Result<void> remove_file(const fs::path& path);
Result<void> remove_file_if_exists(const fs::path& path);
Result<void> remove_empty_dir(const fs::path& dir);

/// Replaces a file at `to`. The error names `from` when that is missing, else `to`.
Result<void> rename_path(const fs::path& from, const fs::path& to);
/// Fails with `file_exists` instead of replacing anything.
Result<void> rename_no_replace(const fs::path& from, const fs::path& to);

/// Copies under a temporary name, with mode and modification time, then renames over `to`, whose missing parents are
/// created. A hard link at `to` is so replaced, not written through. Gives the number of bytes.
Result<std::uint64_t> copy_regular_file(const fs::path& from, const fs::path& to, const std::stop_token& stop = {});

Result<void> set_mode(const fs::path& path, Mode mode);
/// Takes every write bit away, or gives the owner's back.
Result<void> set_read_only(const fs::path& path, bool read_only);
Result<void> set_modified(const fs::path& path, Timestamp time);

} // namespace q7::os
