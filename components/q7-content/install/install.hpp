#pragma once

// Installing is four steps, each written once for all catalogs: choose a version (choose.hpp), plan its dependencies
// (plan.hpp), fetch everything into the store (fetch.hpp), and commit it to the instance (commit.hpp). Only the last
// touches the instance, so a failure changes nothing and installs may overlap.

#include "q7-content/install/commit.hpp"

namespace q7::content {

/// From Modrinth; `project` is an id or a slug.
Result<InstallOutcome> install_project_version(const InstallContext& context, std::string_view instance_id,
                                               std::string_view project,
                                               const std::optional<std::string>& version_id = {},
                                               const InstallOptions& options = {});

Result<InstallOutcome> install_cf_project(const InstallContext& context, std::string_view instance_id,
                                          std::uint32_t project, std::optional<std::uint32_t> file_id = {},
                                          const InstallOptions& options = {});

Result<InstallOutcome> install_hub_entry(const InstallContext& context, std::string_view instance_id,
                                         std::string_view entry_id, const std::optional<std::string>& md5 = {},
                                         const InstallOptions& options = {});

/// Fetches and commits exactly these files. Those that only a person can download are left to `manual`.
Result<InstallOutcome> carry_out(const InstallContext& context, std::string_view instance_id, InstallPlan plan,
                                 const InstallOptions& options = {});

/// For a CurseForge version that `fetch_versions` could not get.
CfManualFile manual_file_of(const PlannedFile& planned);

/// Installs `downloaded` as the file that was waited for, and gives its path in the instance. One of another size or
/// SHA-1 is refused with the reason `cfWrongFile`. The download itself stays where it is.
Result<RelPath> adopt_manual_file(const InstallContext& context, std::string_view instance_id,
                                  const CfManualFile& wanted, const fs::path& downloaded);

} // namespace q7::content
