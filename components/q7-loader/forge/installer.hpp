#pragma once

#include "q7-base/digest.hpp"
#include "q7-loader/context.hpp"
#include "q7-loader/forge/jar.hpp"

namespace q7::loader {

/// The installer of one Forge or NeoForge build. It is never run: we read what it would do, and do the client's share.
struct Installer {
    Jar jar;
    std::string url;
    /// Its "install_profile.json".
    json::Value profile;
    Sha1 profile_sha1;
};

/// Downloads the installer, unless the copy that is here still has the digest that was noted beside it.
Result<Installer> fetch_installer(const LoaderContext& context, LoaderKind kind, std::string_view mc,
                                  std::string_view loader_version);

} // namespace q7::loader
