#pragma once

// Receiving a share: a job makes a new instance of the manifest's game and loader, installs each shared file again from
// its catalog, adds the server and makes the seed's world, and leaves a report in the instance's folder.

#include "app/core/jobs.hpp"
#include "q7-content/hub/share.hpp"

namespace q7::app {

class AppState;

/// What became of one item of a manifest.
struct ItemResult {
    std::string name;
    std::string source;
    std::string kind;
    /// "exact": the shared file; "other": another version of its project; "missing": nothing, for `reason`.
    std::string status;
    std::optional<std::string> reason;
    std::optional<std::string> file;
    std::optional<std::string> sha1;
    std::optional<std::string> version;
};
Q7_RECORD(ItemResult, name, source, kind, status, reason, file, sha1, version);

/// `share-import.json`, beside the new instance's record until the player dismisses it.
struct ImportReport {
    std::string code;
    std::vector<ItemResult> items;
    /// The address added to the server list.
    std::optional<std::string> server;
    std::optional<std::string> seed;
    /// The folder of the world made from the seed.
    std::optional<std::string> world;
    /// "serverFailed", "seedFail".
    Notes notes;
};
Q7_RECORD(ImportReport, code, items, server, seed, world, notes);

/// One result for each item, in the manifest's order. An item that cannot be had is missing; none fails the whole.
std::vector<ItemResult> resolve_share_manifest(AppState& app, const Job& job, std::string_view instance_id,
                                               const content::ShareManifest& manifest);

/// Starts the job. Its notes are "instance:", "shareOk:", "shareOther:", "shareMissing:" and a "missing:" for each
/// item that was not installed.
Result<JobId> share_import(AppState& app, std::string_view code, std::string_view name);
std::optional<ImportReport> share_import_report(AppState& app, std::string_view id);
Result<void> share_import_dismiss(AppState& app, std::string_view id);

} // namespace q7::app
