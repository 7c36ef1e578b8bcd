#pragma once

// Fabric, Quilt, Legacy Fabric and Babric, whose services hand out a ready profile for each pair of versions.

#include "q7-loader/context.hpp"

namespace q7::loader {

/// Stores the loader's profile, unless an earlier installation has. Its libraries come with the version's installation.
Result<LoaderInstall> install_fabric_profile(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                             std::string_view loader_version);

} // namespace q7::loader
