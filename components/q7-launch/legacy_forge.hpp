#pragma once

#include "q7-meta/version_json.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/paths.hpp"
#include "q7-model/progress.hpp"
#include "q7-net/http_client.hpp"

#include <string>
#include <vector>

// What Forge of 1.7.10 and before needs to start on today's machines.

namespace q7::launch {

struct LegacyForgeContext {
    const DataPaths& paths;
    const net::HttpClient& http;
    ProgressReporter progress{};
    std::string forge_maven{endpoints::forge_maven};
    /// The host that FML would fetch its libraries from is gone.
    std::string fml_libraries = endpoints::maker_downloads() + "/fmllibs";
};

/// Forge for a game version before 1.6.
bool is_legacy_forge(const meta::VersionJson& version);

/// Brings the instance's game folder in line, and gives the JVM arguments to add. Any other version needs nothing,
/// and nothing is done twice.
Result<std::vector<std::string>> prepare_legacy_forge(const LegacyForgeContext& context, const Instance& instance,
                                                      const meta::VersionJson& version);

} // namespace q7::launch
