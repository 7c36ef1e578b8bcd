#pragma once

// Brings files into the object store, each checked against its size and hashes. No instance is touched, and what is in
// the store already and intact is not fetched again. What a fetch writes into the store is noted in the context's
// `brought`, also when it fails later; each file that it looks for stays claimed in the store while the context lives.

#include "q7-content/install/context.hpp"
#include "q7-content/install/version.hpp"

#include <span>

namespace q7::content {

/// Side by side; every file needs a SHA-1. Gives the bytes downloaded. After a failure, those that arrived stay.
Result<std::uint64_t> download_content_files(const InstallContext& context, std::span<const net::FileSpec> files);

/// Gets each version's file as its `access` says. A blocked one is looked up by its SHA-1 on Modrinth and then in the
/// maker's catalog. Gives, in order, the catalog that each came from, or none for one that only a person can download.
Result<std::vector<std::optional<ContentSource>>> fetch_versions(const InstallContext& context,
                                                                 std::span<const InstallVersion> versions);

/// `file`, with the address that a ticket for the catalog's file `md5` gives. A ticket that contradicts what is known
/// of the file is refused with `hash_mismatch`.
Result<net::FileSpec> download_hub_file(const HubClient& client, std::string_view md5, net::FileSpec file);

} // namespace q7::content
