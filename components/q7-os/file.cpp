/*
 * Wraps an open descriptor and the path it was opened by, so that a failed system call comes back
 * as an error naming that path. The ways to open differ only in their flags and meet in open_with.
 * Reads and writes share one position in the file, except write_at, which brings its own offset.
 */
#include "q7-os/file.hpp"

#include "q7-base/units.hpp"
#include "q7-os/syscall.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace q7::os {
namespace {

constexpr std::size_t piece_size = 64 * KiB;

FileKind kind_of(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return FileKind::file;
    case S_IFDIR:
        return FileKind::directory;
    case S_IFLNK:
        return FileKind::symlink;
    default:
        return FileKind::other;
    }
}

} // namespace

FileInfo to_file_info(const struct stat& status)
{
    // ACCESSPERMS is 0777, so a st_mode of 0104755 gives the kind file and the mode 0755, without
    // the set-user-id bit.
    return {
        .kind = kind_of(status.st_mode),
        .size = static_cast<std::uint64_t>(status.st_size),
        .modified =
            Timestamp(std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)),
        .mode = status.st_mode & ACCESSPERMS,
        .device = status.st_dev,
        .inode = status.st_ino,
        .link_count = status.st_nlink,
    };
}

File::File(Descriptor descriptor, fs::path path) : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

Result<File> File::open_with(const fs::path& path, int flags, Mode mode)
{
    // Without O_NONBLOCK a named pipe in a folder that we copy or scan would hold the thread for good.
    const int number = uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode); });
    return File(TRY(owned(number, path)), path);
}

Result<File> File::open(const fs::path& path)
{
    return open_with(path, O_RDONLY, 0);
}

Result<File> File::create(const fs::path& path, Mode mode)
{
    return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

Result<File> File::create_new(const fs::path& path, Mode mode)
{
    // O_EXCL makes the check and the creation one step, so only one of several racing callers gets
    // the file.
    return open_with(path, O_RDWR | O_CREAT | O_EXCL, mode);
}

Result<File> File::append(const fs::path& path, Mode mode)
{
    return open_with(path, O_WRONLY | O_CREAT | O_APPEND, mode);
}

Result<std::size_t> File::read(std::span<char> buffer)
{
    // May give fewer bytes than asked for before the end. An empty buffer also gives 0, which
    // looks like the end.
    const auto count = uninterrupted([&] { return ::read(descriptor(), buffer.data(), buffer.size()); });
    if (count == -1) {
        return last_failure(path_);
    }
    return static_cast<std::size_t>(count);
}

Result<void> File::read_to(const ByteSink& sink)
{
    // The piece handed to the sink points into this buffer and is overwritten by the next read, so
    // a sink must copy what it keeps.
    const auto buffer = std::make_unique_for_overwrite<std::array<char, piece_size>>();
    while (const auto count = TRY(read(*buffer))) {
        TRY(sink({buffer->data(), count}));
    }
    return {};
}

Result<void> File::write(std::string_view bytes)
{
    // One call may take only a part: of 100 bytes it may write 60, and the next round offers the
    // other 40. After a failure the earlier parts stay in the file.
    while (!bytes.empty()) {
        const auto count = uninterrupted([&] { return ::write(descriptor(), bytes.data(), bytes.size()); });
        if (count == -1) {
            return last_failure(path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

Result<void> File::write_at(std::uint64_t offset, std::string_view bytes)
{
    // Not for a file from append: Linux then writes at the end, whatever the offset.
    while (!bytes.empty()) {
        const auto count = uninterrupted(
            [&] { return ::pwrite(descriptor(), bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
        if (count == -1) {
            return last_failure(path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
    return {};
}

Result<void> File::seek(std::uint64_t offset)
{
    if (::lseek(descriptor(), static_cast<off_t>(offset), SEEK_SET) == -1) {
        return last_failure(path_);
    }
    return {};
}

Result<void> File::resize(std::uint64_t size)
{
    return checked(uninterrupted([&] { return ::ftruncate(descriptor(), static_cast<off_t>(size)); }), path_);
}

Result<void> File::sync()
{
    return checked(uninterrupted([&] { return ::fsync(descriptor()); }), path_);
}

Result<void> File::close()
{
    // Released before the result is known, so the destructor cannot close the number again after
    // another thread has been given it. A second call finds nothing to close and succeeds.
    return descriptor_ ? checked(::close(descriptor_.release()), path_) : Result<void>{};
}

Result<FileInfo> File::info() const
{
    struct stat status{};
    TRY(checked(::fstat(descriptor(), &status), path_));
    return to_file_info(status);
}

} // namespace q7::os
