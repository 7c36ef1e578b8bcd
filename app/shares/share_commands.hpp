#pragma once

// Sharing an instance by a code: what a share would hold, making and withdrawing one, and the first look at a code
// that a friend sent. Receiving it is share_import.hpp.

#include "app/content/rows.hpp"
#include "q7-content/hub/share.hpp"

namespace q7::app {

class AppState;
class Commands;

struct UnshareableFile {
    std::string file;
    std::string name;
    /// "kind", "folder", "disabled" or "unknownSource".
    std::string reason;
};
Q7_RECORD(UnshareableFile, file, name, reason);

struct SharePreviewServer {
    std::uint64_t index = 0;
    std::string name;
    std::string ip;
    /// Whether the address can be shared.
    bool ok = false;
};
Q7_RECORD(SharePreviewServer, index, name, ip, ok);

struct SharePreviewWorld {
    std::string dir;
    std::string name;
    std::optional<std::string> seed;
};
Q7_RECORD(SharePreviewWorld, dir, name, seed);

struct SharePreview {
    /// As the share sends it.
    json::SortedKeys<content::ShareManifest> manifest;
    /// Of the manifest's compact JSON, which is what a share sends.
    std::uint64_t bytes = 0;
    std::vector<UnshareableFile> unshareable;
    std::vector<SharePreviewServer> servers;
    std::vector<SharePreviewWorld> worlds;
};
Q7_RECORD(SharePreview, manifest, bytes, unshareable, servers, worlds);

struct ShareCreateResult {
    std::string code;
    std::string link;
    std::uint32_t expires_after_idle_days = 0;
    std::uint64_t bytes = 0;
};
Q7_RECORD(ShareCreateResult, code, link, expires_after_idle_days, bytes);

struct ShareFetched {
    std::string code;
    content::ShareManifest manifest;
    std::string suggested_name;
};
Q7_RECORD(ShareFetched, code, manifest, suggested_name);

struct BuiltManifest {
    content::ShareManifest manifest;
    std::vector<UnshareableFile> unshareable;
};

/// Only enabled files of the four content kinds that Modrinth or the maker's catalog can give again are shared; the
/// rest are listed with the reason.
BuiltManifest build_share_manifest(const Instance& instance, const std::vector<ContentRow>& rows,
                                   const std::optional<content::ServerRef>& server,
                                   const std::optional<std::int64_t>& seed);

Result<SharePreview> share_preview(AppState& app, std::string_view id, std::optional<std::uint64_t> server,
                                   const std::optional<std::string>& world);
/// Keeps the code and its delete token in `shares.json`.
Result<ShareCreateResult> share_create(AppState& app, std::string_view id, std::optional<std::uint64_t> server,
                                       const std::optional<std::string>& world);
Result<ShareFetched> share_fetch(AppState& app, std::string_view code);
/// Whether the catalog withdrew the share. A share that it did not withdraw keeps its token, to try again.
Result<bool> share_delete(AppState& app, std::string_view code);

void register_share_commands(Commands& commands);

} // namespace q7::app
