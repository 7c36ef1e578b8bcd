#pragma once

// Fetches a modpack's own archive from its catalog into a folder of the caller's, and gives its path. Without a
// version or file, the newest release is taken, else the newest of all.

#include "q7-content/install/context.hpp"

namespace q7::pack {

Result<fs::path> download_modrinth_pack(const content::InstallContext& context, std::string_view project,
                                        const std::optional<std::string>& version_id, const fs::path& folder);

/// One that only a person may download is refused with the reason `cfBlocked`, and its `page`.
Result<fs::path> download_cf_pack(const content::InstallContext& context, std::uint32_t project,
                                  std::optional<std::uint32_t> file_id, const fs::path& folder);

} // namespace q7::pack
