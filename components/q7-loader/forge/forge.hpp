#pragma once

#include "q7-loader/context.hpp"

namespace q7::loader {

/// Does for the client what the installer of this Forge or NeoForge build would do: installs the game version, stores
/// the loader's profile, and puts in place the libraries that cannot be downloaded. The others come with the
/// installation of the profile's version.
Result<LoaderInstall> install_forge(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                    std::string_view loader_version);

} // namespace q7::loader
