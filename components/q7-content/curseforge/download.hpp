#pragma once

#include "q7-content/curseforge/gateway.hpp"

namespace q7::content {

/// The gateway sent the file itself. Its size and hashes are still to be checked.
struct CfSaved {};

/// The gateway named the address, one of CurseForge's own, from which to download the file.
struct CfRedirect {
    std::string url;
};

using CfDownloadResult = std::variant<CfSaved, CfRedirect>;

/// Asks the gateway for a file, sitting out its rate limit up to three times. `target` appears only when the file has
/// arrived whole; one that is far longer than `announced_size` (unless that is 0) is refused. A file that only a
/// person may download fails with the reason `cfBlocked`.
Result<CfDownloadResult> cf_download(const CfClient& client, std::uint32_t file_id, std::uint64_t announced_size,
                                     const fs::path& target);

} // namespace q7::content
