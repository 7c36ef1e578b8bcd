#pragma once

// The jobs that install a modpack as a new instance and select it. Their first note is "instance:<id>".

#include "app/core/jobs.hpp"

namespace q7::app {

bool is_mrpack_name(const fs::path& file);

/// Takes an `.mrpack` or a CurseForge `.zip`, and leaves it where it is. Anything else is refused with `notMrpack`.
Result<JobId> import_modpack_file(AppState& app, const fs::path& file);

/// From Modrinth.
Result<JobId> start_modpack_install_job(AppState& app, const std::string& project,
                                        const std::optional<std::string>& version, const std::string& title);

/// From CurseForge. The instance is named `title`.
Result<JobId> spawn_cf_modpack_install(AppState& app, std::uint32_t project, std::optional<std::uint32_t> file,
                                       const std::string& title);

} // namespace q7::app
