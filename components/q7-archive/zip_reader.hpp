#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace q7::archive {

struct ZipEntry {
    /// As stored, in UTF-8, and unchecked: it may climb out with "..".
    std::string name;
    /// Unpacked. No read ever delivers more, so a sum of sizes is a true limit.
    std::uint64_t size = 0;
    std::uint64_t index = 0;
    /// It was packed on Unix with an execute bit. Nothing here acts on that.
    bool executable = false;
    /// It was packed on Unix as a symbolic link, whose content is its target. Nothing here makes a link of it.
    bool link = false;

    bool is_dir() const { return name.ends_with('/'); }
};

/// Reads a ZIP archive with stored, Deflate or LZMA entries, and checks their CRC. Links and modes are ignored. A
/// damaged archive or entry is a parse error with the reader's text and, for a file, the detail `path`; the error of
/// an entry also has `entry`. An archive of which two entries share bytes is damaged. One thread at a time.
class ZipReader {
public:
    /// A file that cannot be opened is `from_io`, so the code parse means "not a zip".
    static Result<ZipReader> open(const fs::path& path);
    static Result<ZipReader> from_bytes(std::string bytes);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    /// In archive order.
    const std::vector<ZipEntry>& entries() const;
    /// By exact name; null when there is none.
    const ZipEntry* find(std::string_view name) const;

    /// The whole entry. One above `limit` is refused unread, with the code sizeMismatch.
    Result<std::string> read(const ZipEntry& entry, std::uint64_t limit);
    /// The same by name; nothing when there is no such entry.
    Result<std::optional<std::string>> read_if_exists(std::string_view name, std::uint64_t limit);

    /// Refuses the entry unread, with the error that a read of it would give, when its bytes run into another entry's;
    /// it reads only the entry's own local header. So an archive can be refused for an entry before any is read.
    Result<void> check(const ZipEntry& entry);

    /// Hands the entry to `sink` in small pieces.
    Result<void> stream(const ZipEntry& entry, const os::ByteSink& sink, const std::stop_token& stop = {});
    /// Streams the entry into a part file that then replaces `target`; missing parents are created.
    Result<void> extract(const ZipEntry& entry, const fs::path& target, const std::stop_token& stop = {});

private:
    struct State;
    explicit ZipReader(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace q7::archive
