#pragma once

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"
#include "q7-os/descriptor.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace q7::os {

/// Permission bits. A file that is created with them loses those that the umask takes away.
using Mode = std::uint32_t;
inline constexpr Mode mode_default = 0666;
inline constexpr Mode mode_private = 0600;
inline constexpr Mode mode_plain = 0644;
inline constexpr Mode mode_executable = 0755;

enum class FileKind { file, directory, symlink, other };

struct FileInfo {
    FileKind kind = FileKind::other;
    std::uint64_t size = 0;
    Timestamp modified{};
    Mode mode = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    /// How many names the file has.
    std::uint64_t link_count = 0;

    bool is_file() const { return kind == FileKind::file; }
    bool is_dir() const { return kind == FileKind::directory; }
    bool is_symlink() const { return kind == FileKind::symlink; }
};

/// Takes a stream piece by piece. Its failure ends the stream and is passed on unchanged.
using ByteSink = std::function<Result<void>(std::string_view piece)>;

/// An open file. Every failure is `ErrorInfo::from_io` with its path.
class File {
public:
    /// For reading.
    static Result<File> open(const fs::path& path);
    /// For writing, emptied first. Only for logs and fresh folders: an existing content file may be a hard link into
    /// the store, and is replaced through a `PartFile`.
    static Result<File> create(const fs::path& path, Mode mode = mode_default);
    /// For reading and writing; fails with `file_exists` when the name is taken.
    static Result<File> create_new(const fs::path& path, Mode mode = mode_default);
    /// For writing at the end; created when missing.
    static Result<File> append(const fs::path& path, Mode mode = mode_default);

    /// Reads up to `buffer.size()` bytes; 0 means the end of the file.
    Result<std::size_t> read(std::span<char> buffer);
    /// Hands everything from the current position on to `sink`.
    Result<void> read_to(const ByteSink& sink);
    Result<void> write(std::string_view bytes);
    /// Leaves the current position alone, so several threads may each fill a range of their own.
    Result<void> write_at(std::uint64_t offset, std::string_view bytes);
    Result<void> seek(std::uint64_t offset);
    Result<void> resize(std::uint64_t size);
    /// Forces the content to the disk.
    Result<void> sync();
    /// Closes now and reports a write that the file system had put off. The destructor closes in silence.
    Result<void> close();

    Result<FileInfo> info() const;
    const fs::path& path() const { return path_; }
    int descriptor() const { return descriptor_.get(); }

private:
    File(Descriptor descriptor, fs::path path);
    static Result<File> open_with(const fs::path& path, int flags, Mode mode);

    Descriptor descriptor_;
    fs::path path_;
};

} // namespace q7::os
