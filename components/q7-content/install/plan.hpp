#pragma once

#include "q7-content/install/context.hpp"
#include "q7-content/install/version.hpp"

namespace q7::content {

struct PlannedFile {
    InstallVersion version;
    /// It is only there for another's sake, and is left out if the instance turns out to have it.
    bool dependency = false;
    /// The SHA-1 of the entry that it updates. It is left out if that entry is gone, locked or a modpack's by then.
    std::optional<std::string> updates;
};

struct InstallPlan {
    std::vector<PlannedFile> files;
    std::vector<std::string> notes;
};

/// `root` and, breadth first and from the same catalog, all that it requires and the instance lacks. A dependency that
/// cannot be had, and an incompatibility, are notes; a catalog that does not answer is a failure.
Result<InstallPlan> plan_install(const InstallContext& context, const Instance& instance, InstallVersion root);

} // namespace q7::content
