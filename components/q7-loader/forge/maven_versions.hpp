#pragma once

// How the Maven repositories of Forge and NeoForge name their builds.

#include "q7-loader/sources.hpp"
#include "q7-meta/meta_client.hpp"

namespace q7::loader {

/// The versions that a "maven-metadata.xml" lists, in its order. They point into the text.
std::vector<std::string_view> maven_versions(std::string_view metadata);

/// Accepts a "maven-metadata.xml" whole; anything else, such as a page answered in its place, is no such document.
Result<void> read_maven_metadata(std::string_view bytes, std::string_view source);

/// Forge's "maven-metadata.xml", through its cache.
Result<std::string> fetch_forge_metadata(const meta::MetaClient& client, const LoaderSources& sources);

/// Forge has had an installer since 1.5.2.
bool forge_has_installer(std::string_view mc);

struct ForgeVersion {
    std::string_view mc;
    std::string_view forge;
};

/// "1.12.2-14.23.5.2859", and also "1.7.10-10.13.4.1614-1.7.10" and "1.7.2-10.12.2.1147-mc172", whose ends are dropped.
std::optional<ForgeVersion> split_forge_version(std::string_view maven_version);

/// The repository's name for this Forge version, which may be given with or without such an end.
Result<std::string> find_forge_maven_version(const meta::MetaClient& client, const LoaderSources& sources,
                                             const ForgeVersion& wanted);

/// "20.4.80" is for 1.20.4, "21.0.5" for 1.21 and "26.1.0.5" for 26.1.
std::optional<std::string> neoforge_game_version(std::string_view neoforge_version);

} // namespace q7::loader
