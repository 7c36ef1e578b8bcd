#pragma once

#include "q7-loader/context.hpp"

namespace q7::loader {

/// Installs a mod loader and the game version `mc` under it. Without a version in `spec` it takes the recommended one,
/// else the newest stable one, else the newest. Cheap, and free of the network, for a version that is installed.
/// Vanilla has no loader to install: use `meta::install_version`.
Result<LoaderInstall> install_loader(const LoaderContext& context, std::string_view mc, const LoaderSpec& spec);

/// The id of the version that starts the instance: its game version, or its installed loader's profile.
Result<std::string> launch_version_id(const DataPaths& paths, const Instance& instance);

} // namespace q7::loader
