#pragma once

// Makes sure that a set of files is present and intact, reading only those for which the index does not vouch.

#include "q7-model/progress.hpp"
#include "q7-net/download.hpp"
#include "q7-store/index.hpp"

#include <span>
#include <stop_token>

namespace q7::store {

struct EnsureCounts {
    std::uint64_t total = 0;
    /// Good by their rows, without being read.
    std::uint64_t trusted = 0;
    /// Good after hashing.
    std::uint64_t hashed = 0;
    /// There, but not the expected file.
    std::uint64_t wrong = 0;
    std::uint64_t fetched = 0;
    std::uint64_t fetched_bytes = 0;

    bool operator==(const EnsureCounts&) const = default;
};

struct MissingFiles {
    EnsureCounts counts;
    /// The missing and the wrong ones, in the order of the set. None of them has a row.
    std::vector<net::FileSpec> files;
};

struct CheckOptions {
    /// Hash every file, whatever the index says.
    bool no_index = false;
    std::stop_token stop{};
};

/// Examines `files` below `root` and brings the index in step with what it finds.
Result<MissingFiles> find_missing(FileIndex& index, const fs::path& root, std::span<const net::FileSpec> files,
                                  const CheckOptions& options = {});

/// Gives each of `files` that exists a row. An expected SHA-1 is believed unread, so pass only files that were just
/// written and checked.
Result<void> record_files_indexed(FileIndex& index, const fs::path& root, std::span<const net::FileSpec> files);

struct EnsureRequest {
    fs::path root;
    std::span<const net::FileSpec> files;
    ProgressReporter progress{};
    /// Hash every file, whatever the index says.
    bool no_index = false;
    /// Fetch nothing: fail with `hash_mismatch` when a file is missing or wrong.
    bool verify_only = false;
};

/// `find_missing`, then downloads what it found.
Result<EnsureCounts> ensure_files(const net::HttpClient& http, FileIndex& index, const EnsureRequest& request);

} // namespace q7::store
