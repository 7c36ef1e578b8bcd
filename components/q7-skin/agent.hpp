#pragma once

#include "q7-base/record.hpp"

#include <string>
#include <vector>

namespace q7::skin {

/// What the skins screen tells the player about the agent that the game is started with.
struct AgentFacts {
    std::string name;
    std::string version;
    std::string license;
    std::string source;
    std::string sha256;
    std::vector<std::string> download;
};
Q7_RECORD(AgentFacts, name, version, license, source, sha256, download);

AgentFacts agent_facts();

/// The one jar that is run: a build option, checked on every use.
std::string_view agent_sha256();

fs::path agent_jar_path(const fs::path& home);

/// Whether the jar is there with the expected digest. Reads it whole.
bool agent_present(const fs::path& home);

} // namespace q7::skin
