#pragma once

// The jobs that put content into an instance. None is exclusive: they may overlap each other and the game.

#include "app/core/jobs.hpp"
#include "q7-content/install/outcome.hpp"

namespace q7::app {

/// A Modrinth project.
Result<JobId> install_content(AppState& app, const std::string& instance, const std::string& project,
                              const std::optional<std::string>& version, const std::string& title);

/// An entry of the maker's catalog. `with_iris` adds the mod that loads shader packs, where it is missing.
Result<JobId> install_hub(AppState& app, const std::string& instance, const std::string& id,
                          const std::optional<std::string>& md5, const std::string& title,
                          std::optional<bool> with_iris);

/// A project that several catalogs may have, from the first that can deliver it. `file` is a CurseForge file's id.
Result<JobId> install_merged(AppState& app, const std::string& instance, const std::string& title,
                             std::optional<std::uint32_t> cf, const std::optional<std::string>& mr,
                             const std::optional<std::string>& hub, std::optional<std::uint32_t> file,
                             std::optional<bool> with_iris);

/// "deps:<n>" when dependencies came along, then a "warn:" for each note of the outcome.
Notes install_notes(const content::InstallOutcome& outcome);

} // namespace q7::app
