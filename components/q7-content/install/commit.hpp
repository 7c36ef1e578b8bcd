#pragma once

#include "q7-content/install/outcome.hpp"
#include "q7-content/install/plan.hpp"

#include <span>

namespace q7::content {

enum class InstallMode {
    install,
    /// As `install`, but what replaces a file that was switched off is switched off too.
    update,
    /// The files are recorded as the modpack's, and none replaces another.
    modpack,
};

struct InstallOptions {
    InstallMode mode = InstallMode::install;
    /// The feature that is to look after the new files.
    std::optional<std::string> managed;
};

/// Where the version's file lies below the game folder, switched on or off.
Result<RelPath> content_path(const InstallVersion& version, bool enabled);

/// Links files that are in the store into the instance and records them, under its lock: all of them, or none.
///
/// A file replaces the entry of its project, whose `locked` and `managed` it keeps, and any unlocked entry that is the
/// same mod. When its name is held by another file, that one is recorded if the bytes are the same, and else the
/// commit fails with `name_taken_error`.
Result<InstallOutcome> commit_files(const InstallContext& context, std::string_view instance_id,
                                    std::span<const PlannedFile> files, const InstallOptions& options = {});

} // namespace q7::content
