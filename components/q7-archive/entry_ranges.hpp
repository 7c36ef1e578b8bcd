#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <zip.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Private to q7-archive: where the entries of an archive may lie.
namespace q7::archive {

/// The archive's bytes by offset: in memory, or read from its file.
class ArchiveBytes {
public:
    explicit ArchiveBytes(std::string_view memory) : memory_(memory), size_(memory.size()) {}
    explicit ArchiveBytes(os::File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

    std::uint64_t size() const { return size_; }
    /// Empty for bytes in memory.
    fs::path path() const { return file_ ? file_->path() : fs::path(); }

    /// Up to `length` bytes at `offset`, fewer where the archive ends. From a file, at least `read_ahead` bytes are
    /// read at once where they are not at hand already. Valid until the next call.
    Result<std::string_view> at(std::uint64_t offset, std::size_t length, std::size_t read_ahead = 0);

private:
    Result<void> fill(std::uint64_t offset, std::size_t length);

    std::optional<os::File> file_;
    std::string_view memory_;
    std::uint64_t size_ = 0;
    std::string window_;
    std::uint64_t window_start_ = 0;
};

/// Keeps any two entries that are read from sharing bytes: many directory entries that name one local header, or one
/// entry's data that runs over the next one's header, unpack to more than the archive holds. A name given twice with
/// data of its own, or bytes after the end record, share nothing. The open reads the central directory again, for the
/// local header offsets that libzip keeps to itself; an entry's own header is read only when the entry is.
class EntryRanges {
public:
    /// Refuses, as a parse error with the details `path` (unless empty), `entry` and `overlaps`, an archive of which
    /// two directory entries name one local header, and with `path` alone one of which more than four directories
    /// match what libzip read, as no real archive has. `zip` must have been opened from the same bytes.
    static Result<EntryRanges> of(zip_t* zip, ArchiveBytes bytes);

    /// To be called before the entry's data is read. Refuses it, as `of` does, when its local header, name, extra field
    /// and data run into the next entry's local header, or into the central directory.
    Result<void> check(zip_t* zip, std::uint64_t index);

private:
    /// Where one entry lies in one of the directories that libzip may have read.
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t packed_size = 0;
        /// Where the next local header or the directory begins; none for the last of all.
        std::optional<std::uint64_t> limit;
        /// The entry whose header lies at `limit`; none for the directory.
        std::optional<std::uint64_t> next;
    };

    explicit EntryRanges(ArchiveBytes bytes) : bytes_(std::move(bytes)) {}

    ArchiveBytes bytes_;
    std::uint64_t entries_ = 0;
    /// `entries_` ranges for each directory that matches what libzip read, by entry index; a few at the most.
    std::vector<Range> ranges_;
};

} // namespace q7::archive
