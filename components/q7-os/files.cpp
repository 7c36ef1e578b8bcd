/*
 * Reads, examines, lists, moves and copies files and folders by path, turning each failure into an
 * error with the path concerned. The readers all end in read_up_to, which goes on from the file's
 * current position. The variants for things that may be missing call the strict one and turn only
 * not_found into an empty result. A copy is built in full under a temporary name before it takes
 * the target's place. Between two calls on the same path another process may change what is there,
 * so steps that must not be split are left to one system call.
 */
#include "q7-os/files.hpp"

#include "q7-base/units.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/syscall.hpp"
#include "q7-os/wait.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>

namespace q7::os {
namespace {

constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();

/// The size only sizes the buffer: a file may be growing, and those under /proc claim to be empty.
Result<std::string> read_up_to(File& file, std::uint64_t count)
{
    constexpr std::uint64_t least_room = 4096;
    // One byte more than the stated size lets the read that finds the end fit without growing:
    // 10000 bytes get room for 10001. A stated size of 0 starts at 4096, then 8192, 16384 and so
    // on.
    std::uint64_t room = std::max(TRY(file.info()).size + 1, least_room);
    std::string bytes;
    std::size_t filled = 0;
    while (filled < count) {
        // Growing before the read keeps the span from being empty, so a 0 from read means the end
        // of the file and not a full buffer.
        if (filled == bytes.size()) {
            bytes.resize(std::min(room, count));
            room *= 2;
        }
        const auto got = TRY(file.read(std::span(bytes).subspan(filled)));
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

ErrorInfo rename_failure(const fs::path& from, const fs::path& to)
{
    // Saved first, because name_taken makes a system call of its own that may overwrite errno.
    const auto cause = static_cast<std::errc>(errno);
    return system_failure(cause, name_taken(from) ? to : from);
}

/// Within the kernel where it can, which also shares the blocks on file systems that allow it.
Result<std::uint64_t> copy_content(File& from, File& to, const std::stop_token& stop)
{
    // Bounds how much is copied between two looks at the stop token.
    constexpr std::size_t stride = 16 * MiB;
    std::uint64_t total = 0;
    while (true) {
        TRY(check_stop(stop));
        // Null offsets make the call move both files' own positions, so the loop below carries on
        // exactly where the kernel left off.
        const auto count = ::copy_file_range(from.descriptor(), nullptr, to.descriptor(), nullptr, stride, 0);
        // An error is not told apart from the end here. At the true end read_to finds nothing
        // more; where the kernel cannot copy between these two files, it does the rest, and a
        // lasting read or write fault is reported from there.
        if (count <= 0) {
            break;
        }
        total += static_cast<std::uint64_t>(count);
    }
    TRY(from.read_to([&](std::string_view piece) -> Result<void> {
        TRY(check_stop(stop));
        total += piece.size();
        return to.write(piece);
    }));
    return total;
}

} // namespace

Result<std::string> read_file(const fs::path& path)
{
    return read_file_head(path, no_limit);
}

Result<std::optional<std::string>> read_file_if_exists(const fs::path& path)
{
    auto bytes = read_file(path);
    if (failed_with(bytes, ErrorCode::not_found)) {
        return std::nullopt;
    }
    return bytes;
}

Result<std::string> read_file_capped(const fs::path& path, std::uint64_t limit)
{
    auto file = TRY(File::open(path));
    // The stated size only refuses early. The file may grow or state 0, so the bytes really read
    // are counted as well.
    if (TRY(file.info()).size <= limit) {
        // One byte over the limit shows that there is more: with a limit of 100, getting 101 bytes
        // means too large. Adding 1 to no_limit would wrap to 0 and read nothing.
        auto bytes = TRY(read_up_to(file, limit == no_limit ? limit : limit + 1));
        if (bytes.size() <= limit) {
            return bytes;
        }
    }
    return system_failure(std::errc::file_too_large, path);
}

Result<std::string> read_file_head(const fs::path& path, std::uint64_t count)
{
    auto file = TRY(File::open(path));
    return read_up_to(file, count);
}

Result<std::string> read_file_tail(const fs::path& path, std::uint64_t count)
{
    auto file = TRY(File::open(path));
    // Of 1000 bytes with a count of 200, reading starts at 800. A file that states a size of 0, as
    // under /proc, is read from its start instead.
    if (const auto size = TRY(file.info()).size; size > count) {
        TRY(file.seek(size - count));
    }
    return read_up_to(file, count);
}

Result<FileInfo> file_info(const fs::path& path)
{
    struct stat status{};
    TRY(checked(::stat(path.c_str(), &status), path));
    return to_file_info(status);
}

Result<FileInfo> link_info(const fs::path& path)
{
    struct stat status{};
    TRY(checked(::lstat(path.c_str(), &status), path));
    return to_file_info(status);
}

bool path_exists(const fs::path& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

bool is_file(const fs::path& path)
{
    const auto info = file_info(path);
    return info && info->is_file();
}

bool is_dir(const fs::path& path)
{
    const auto info = file_info(path);
    return info && info->is_dir();
}

bool name_taken(const fs::path& path)
{
    return link_info(path).has_value();
}

fs::path real_path(const fs::path& path)
{
    std::error_code error;
    const auto resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    // When links cannot be resolved, for example in a loop of links, the path is still made
    // absolute by its text.
    return absolute_path(error ? path : resolved);
}

fs::path absolute_path(const fs::path& path)
{
    std::error_code error;
    const auto absolute = fs::absolute(path, error);
    const auto normal = (error ? path : absolute).lexically_normal();
    // A trailing slash leaves an empty last part: "/a/b/" becomes "/a/b". The root is its own
    // parent and stays "/".
    return normal.has_filename() ? normal : normal.parent_path();
}

Result<std::vector<DirEntry>> list_dir(const fs::path& dir)
{
    const std::unique_ptr<DIR, decltype([](DIR* open) { ::closedir(open); })> listing(::opendir(dir.c_str()));
    if (!listing) {
        return last_failure(dir);
    }
    std::vector<DirEntry> entries;
    while (true) {
        // readdir returns null both at the end and on failure, and only errno tells which. It is
        // cleared each round because the fstatat below may have left ENOENT in it.
        errno = 0;
        const dirent* found = ::readdir(listing.get()); // NOLINT(concurrency-mt-unsafe): the listing is ours alone
        if (found == nullptr) {
            break;
        }
        const std::string name = found->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        auto path = dir / name;
        struct stat status{};
        // Looked up relative to the open folder, so a rename of the folder meanwhile does not
        // matter.
        if (::fstatat(::dirfd(listing.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            entries.push_back({.name = name, .path = std::move(path), .info = to_file_info(status)});
        } else if (errno != ENOENT) {
            return last_failure(path);
        }
    }
    if (errno != 0) {
        return last_failure(dir);
    }
    std::ranges::sort(entries, {}, &DirEntry::name);
    return entries;
}

Result<void> sync_file_system(const fs::path& path)
{
    const auto open = TRY(owned(::open(path.c_str(), O_RDONLY | O_CLOEXEC), path));
    // syncfs accepts a descriptor of anything on the file system, so opening a folder for reading
    // is enough.
    return checked(::syncfs(open.get()), path);
}

Result<void> check_room(const fs::path& folder, std::uint64_t bytes)
{
    constexpr std::uint64_t kept_free = 256 * MiB;
    auto existing = absolute_path(folder);
    // statvfs needs something that exists, so this climbs to the nearest existing parent: for
    // "/data/new/sub" that may be "/data". The root has no relative part and ends the climb.
    while (!path_exists(existing) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    struct statvfs status{};
    TRY(checked(::statvfs(existing.c_str(), &status), existing));
    const std::uint64_t free = std::uint64_t{status.f_bavail} * status.f_frsize;
    // The first test keeps the unsigned subtraction from wrapping, and subtracting avoids a sum
    // that could overflow. With 1000 MiB free, up to 744 MiB may be written.
    if (free < kept_free || bytes > free - kept_free) {
        return system_failure(std::errc::no_space_on_device, folder)
            .with_detail("needed", bytes)
            .with_detail("free", free);
    }
    return {};
}

Result<std::vector<DirEntry>> list_dir_if_exists(const fs::path& dir)
{
    auto entries = list_dir(dir);
    if (failed_with(entries, ErrorCode::not_found)) {
        return std::vector<DirEntry>{};
    }
    return entries;
}

Result<void> create_dirs(const fs::path& dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        return ErrorInfo::from_io(error, dir);
    }
    return {};
}

Result<void> create_parent_dirs(const fs::path& path)
{
    return path.has_parent_path() ? create_dirs(path.parent_path()) : Result<void>{};
}

Result<bool> create_new_dir(const fs::path& dir, Mode mode)
{
    if (::mkdir(dir.c_str(), mode) == 0) {
        return true;
    }
    // Also the case when a file or a link, not a folder, has the name.
    if (errno == EEXIST) {
        return false;
    }
    return last_failure(dir);
}

Result<void> remove_file(const fs::path& path)
{
    return checked(::unlink(path.c_str()), path);
}

Result<void> remove_file_if_exists(const fs::path& path)
{
    auto removed = remove_file(path);
    return failed_with(removed, ErrorCode::not_found) ? Result<void>{} : removed;
}

Result<void> remove_empty_dir(const fs::path& dir)
{
    return checked(::rmdir(dir.c_str()), dir);
}

Result<void> rename_path(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) == -1) {
        return rename_failure(from, to);
    }
    return {};
}

Result<void> rename_no_replace(const fs::path& from, const fs::path& to)
{
    // The kernel checks and renames in one step, so no other process can take the name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL) {
        return rename_failure(from, to);
    }
    // Network and FUSE file systems may not know the flag; looking first is the best that they allow.
    if (name_taken(to)) {
        return system_failure(std::errc::file_exists, to);
    }
    return rename_path(from, to);
}

Result<std::uint64_t> copy_regular_file(const fs::path& from, const fs::path& to, const std::stop_token& stop)
{
    auto source = TRY(File::open(from));
    // Asked of the open file and not of the path, so what is checked is what gets copied. Folders
    // and pipes open for reading without an error and are refused only here.
    const auto info = TRY(source.info());
    if (!info.is_file()) {
        return system_failure(info.is_dir() ? std::errc::is_a_directory : std::errc::invalid_argument, from);
    }
    // The umask may take bits from this mode; set_mode below puts them back, since chmod ignores
    // the umask.
    auto part = TRY(PartFile::create(to, info.mode));
    const auto size = TRY(copy_content(source, part.file(), stop));
    // FAT and some network drives refuse both, and the copy is good without them.
    std::ignore = set_mode(part.path(), info.mode);
    // Must follow the last write, which would set the modification time anew.
    std::ignore = set_modified(part.path(), info.modified);
    TRY(part.commit());
    return size;
}

Result<void> set_mode(const fs::path& path, Mode mode)
{
    return checked(::chmod(path.c_str(), mode), path);
}

Result<void> set_read_only(const fs::path& path, bool read_only)
{
    constexpr Mode write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
    const Mode mode = TRY(file_info(path)).mode;
    // Not a full round trip: 0664 becomes 0444 and comes back as 0644, without the group's write
    // bit.
    const Mode wanted = read_only ? mode & ~write_bits : mode | S_IWUSR;
    // Skipping a needless chmod also spares a failure on files that belong to another user.
    return wanted == mode ? Result<void>{} : set_mode(path, wanted);
}

Result<void> set_modified(const fs::path& path, Timestamp time)
{
    // Rounding down keeps the nanoseconds from being negative, as the call requires: half a second
    // before 1970 becomes -1 s and 500000000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const std::array<timespec, 2> accessed_and_modified{{
        {.tv_sec = 0, .tv_nsec = UTIME_OMIT},
        {.tv_sec = seconds.time_since_epoch().count(), .tv_nsec = (time - seconds).count()},
    }};
    return checked(::utimensat(AT_FDCWD, path.c_str(), accessed_and_modified.data(), 0), path);
}

} // namespace q7::os
