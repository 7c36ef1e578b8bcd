#pragma once

#include "q7-model/endpoints.hpp"
#include "q7-model/instance.hpp"

namespace q7::loader {

/// The services of the mod loaders. None ends in "/".
struct LoaderSources {
    std::string fabric{endpoints::fabric_meta};
    std::string quilt{endpoints::quilt_meta};
    std::string legacy_fabric{endpoints::legacy_fabric_meta};
    std::string babric{endpoints::babric_meta};
    /// Our own service, which mirrors those of Legacy Fabric and Babric.
    std::string mirror = endpoints::source_api_url();
    std::string forge_maven{endpoints::forge_maven};
    std::string forge_files{endpoints::forge_files};
    std::string neoforge_maven{endpoints::neoforge_maven};
};

/// The metadata services of a loader of the Fabric family, in the order in which they are asked.
std::vector<std::string> loader_meta_bases(const LoaderSources& sources, LoaderKind kind);

/// A game or loader version as one segment of a URL's path. A "+" stays: the services do not decode "%2B".
std::string url_segment(std::string_view version);

} // namespace q7::loader
