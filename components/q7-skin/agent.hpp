#pragma once

#include "q7-base/error.hpp"
#include "q7-base/record.hpp"

#include <string>
#include <vector>

namespace q7::net {
class HttpClient;
}

namespace q7::skin {

/// What the skins screen tells the player about the agent that the game is started with.
struct AgentInfo {
    std::string name;
    std::string version;
    std::string license;
    std::string source;
    std::string sha256;
    std::vector<std::string> download;
};
Q7_RECORD(AgentInfo, name, version, license, source, sha256, download);

AgentInfo agent_info();

/// The one jar that is run: a build option, checked on every use.
std::string_view agent_sha256();

fs::path agent_jar_path(const fs::path& home);

/// Whether the jar is there with the expected digest. Reads it whole.
bool agent_present(const fs::path& home);

/// The jar, downloaded again from each source in turn when it is missing or not the expected one.
Result<fs::path> ensure_agent(const fs::path& home, const net::HttpClient& http);

/// Puts the agent before the main class, pointed at `api`, and gives the game `access_token`. A jar path that the
/// JVM would split at "=" is refused.
Result<void> inject_agent(std::vector<std::string>& args, std::string_view main_class, const fs::path& jar,
                          std::string_view api, std::string_view metadata_base64, std::string_view access_token);

} // namespace q7::skin
