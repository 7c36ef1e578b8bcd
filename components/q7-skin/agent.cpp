#include "q7-skin/agent.hpp"

#include "q7-base/digest.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-os/files.hpp"

namespace q7::skin {
namespace {

constexpr std::string_view agent_name = "authlib-injector";
constexpr std::string_view agent_version = "1.2.8";

} // namespace

AgentFacts agent_facts()
{
    return {
        .name = std::string(agent_name),
        .version = std::string(agent_version),
        .license = R"(AGPL-3.0-or-later with the "AUTHLIB-INJECTOR" exception)",
        .source = std::string(endpoints::authlib_injector_source),
        .sha256 = std::string(agent_sha256()),
        .download = {endpoints::authlib_injector_downloads.begin(), endpoints::authlib_injector_downloads.end()},
    };
}

std::string_view agent_sha256()
{
    return KVN_AGENT_SHA256;
}

fs::path agent_jar_path(const fs::path& home)
{
    return home / "tools" / agent_name / (std::string(agent_name) + "-" + std::string(agent_version) + ".jar");
}

bool agent_present(const fs::path& home)
{
    const auto jar = os::read_file(agent_jar_path(home));
    return jar && digest_hex(Algorithm::sha256, *jar) == agent_sha256();
}

} // namespace q7::skin
