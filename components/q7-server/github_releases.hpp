#pragma once

// The releases of a GitHub repository, as GitHub's public API lists them to a caller without an account: at most
// sixty requests an hour from one address, so the list is kept and the limit's reset is waited for.

#include "q7-server/source.hpp"

namespace q7::server {

struct GithubAsset {
    std::string name;
    std::uint64_t size = 0;
    std::string browser_download_url;
    /// "sha256:<hex>"; none for files uploaded before GitHub kept digests.
    std::optional<std::string> digest;
};
Q7_RECORD_WITH(GithubAsset, (snake_case), name, size, browser_download_url, digest);

struct GithubRelease {
    std::string tag_name;
    bool draft = false;
    bool prerelease = false;
    std::optional<std::string> published_at;
    std::vector<GithubAsset> assets;
};
Q7_RECORD_WITH(GithubRelease, (snake_case), tag_name, draft, prerelease, published_at, assets);

/// Every release of `repository` ("owner/name"), as GitHub orders them. A list fetched within the hour is used as it
/// is. While GitHub's limit is spent nothing is asked: the kept list serves, and without one the call fails with the
/// reason `githubLimit` until the limit's reset. Any other failure also gives the kept list when there is one.
Result<std::vector<GithubRelease>> github_releases(const SourceContext& context, std::string_view repository);

} // namespace q7::server
