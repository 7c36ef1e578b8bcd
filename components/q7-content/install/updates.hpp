#pragma once

// Newer versions of an instance's content, by the SHA-1 of the installed file. What is locked or came with a modpack is
// not looked at, nothing older is ever offered, and betas and alphas only when the instance asks for them.

#include "q7-content/curseforge/records.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/install/install.hpp"
#include "q7-content/modrinth/api.hpp"

namespace q7::content {

Result<MrVersionsByHash> check_modrinth_updates(const ModrinthClient& client, const Instance& instance);
/// For `install_cf_project` with the file's `mod_id` and `id`.
Result<std::map<std::string, CfFile>> check_cf_updates(const CfClient& client, const Instance& instance);
/// For `install_hub_entry` with the version's `project_id` and `md5`.
Result<HubVersionsByHash> check_hub_updates(const HubClient& client, const Instance& instance);

/// Replaces the files in one commit.
Result<InstallOutcome> apply_modrinth_updates(const InstallContext& context, const Instance& instance,
                                              const MrVersionsByHash& updates);

} // namespace q7::content
