#pragma once

#include "q7-model/progress.hpp"
#include "q7-net/http_client.hpp"
#include "q7-os/atomic_write.hpp"

namespace q7::app {

/// Far above any release (the launcher is some 15 MiB): a reply that grows past it is no package of ours.
inline constexpr std::uint64_t max_update_package = 256 * MiB;

/// Whether `text` is an https URL with a host: a release, its package and every redirect on the way must be.
bool is_https_url(const std::string& text);

/// The body of the release manifest at the first of `urls` to answer, as `net::get_with_retry` gives it. What it names
/// decides what runs here, so only https leads to it, as to the package.
Result<std::string> fetch_release_manifest(const net::HttpClient& http, const std::vector<std::string>& urls);

/// Streams the package at `url` into a part file beside `executable`, which it is to replace, reporting its bytes.
/// A reply longer than `limit` is refused as it arrives, and nothing of it stays. A part file that cannot be made
/// fails with the reason `updateInstall`; a failed download keeps its own code.
Result<os::PartFile> download_package(const net::HttpClient& http, const std::string& url, const fs::path& executable,
                                      const ProgressReporter& progress, std::uint64_t limit = max_update_package);

/// Whether the downloaded package at `path` is an executable that this build's processor runs, as the launcher it
/// replaces must be. Fails with the reason `updateInstall` otherwise.
Result<void> check_runs_here(const fs::path& path);

} // namespace q7::app
