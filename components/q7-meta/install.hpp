#pragma once

#include "q7-meta/assets.hpp"
#include "q7-meta/launch_plan.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-store/ensure.hpp"

namespace q7::meta {

struct InstallOptions {
    ProgressReporter progress{};
    /// Hash every file, whatever the file index says.
    bool full_check = false;
    /// Fetch no game file: fail when one is missing or wrong.
    bool verify_only = false;
};

struct VersionInstall {
    /// Its `version` is the merged document, with the id that was asked for.
    LaunchPlan plan;
    /// None for a version without assets.
    std::optional<AssetIndex> asset_index;
    /// Of the plan's files.
    store::EnsureCounts libraries;
    store::EnsureCounts assets;
    /// Files that this call placed in the folder of a virtual index.
    std::uint64_t linked_assets = 0;
    /// The manifest was an old copy, because no host answered.
    bool offline = false;
};

/// Makes a version complete in the shared folder. Only what is missing or damaged is fetched, so this is cheap for an
/// installed version, and needs no network then.
Result<VersionInstall> install_version(const MetaClient& client, store::FileIndex& index, const Platform& platform,
                                       std::string_view version_id, const InstallOptions& options = {});

} // namespace q7::meta
