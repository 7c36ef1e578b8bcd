#pragma once

// Files that are streamed to the disk. Bytes reach their target only by the rename of a part file whose size and
// digests are right, so a failed download leaves the old target alone, and no part file.

#include "q7-model/progress.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/hash.hpp"
#include "q7-net/http_client.hpp"

#include <atomic>

namespace q7::net {

struct FileSpec {
    /// Copies of the file, tried in turn.
    std::vector<std::string> urls;
    /// The target, below the root that the download is given.
    RelPath path;
    std::optional<std::uint64_t> size{};
    Hashes hashes{};

    bool operator==(const FileSpec&) const = default;
};

/// Grows by the bytes received, those of failed attempts included.
using ByteCounter = std::atomic<std::uint64_t>;

/// Fetches `spec` to `root / spec.path`, whether or not a file is there, and gives its size. Every failure is tried
/// again but a lasting status of the only URL; the error is the last attempt's, with the target as the detail `path`.
/// Reports the finished file to `progress`.
Result<std::uint64_t> download_file(const HttpClient& http, const FileSpec& spec, const fs::path& root,
                                    const ProgressReporter& progress = {}, ByteCounter* received = nullptr);

/// Code `size_mismatch`, with the details `url`, `expected` and `actual`.
ErrorInfo size_mismatch(std::string_view url, std::uint64_t expected, std::uint64_t actual);

struct Downloaded {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

/// Downloads `specs` side by side, reporting their bytes to `progress`. Entries with one path become one download, or
/// fail with `hash_mismatch` before any starts when they contradict each other. Every file is attempted and those that
/// succeed stay; the error is that of the first to fail, with the detail `failed_files`.
Result<Downloaded> download_files(const HttpClient& http, std::vector<FileSpec> specs, const fs::path& root,
                                  const ProgressReporter& progress = {});

} // namespace q7::net
