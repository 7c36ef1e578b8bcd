#include "q7-skin/agent.hpp"

#include "q7-base/digest.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/get.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace q7::skin {
namespace {

constexpr std::string_view agent_name = "authlib-injector";
constexpr std::string_view agent_version = "1.2.8";

} // namespace

AgentInfo agent_info()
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

// Weak, so that the outside tests can link a second launcher that trusts their own stand-in jar.
[[gnu::weak]] std::string_view agent_sha256()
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

Result<fs::path> ensure_agent(const fs::path& home, const net::HttpClient& http)
{
    auto jar = agent_jar_path(home);
    if (agent_present(home)) {
        return jar;
    }
    ErrorInfo last;
    for (const auto url : endpoints::authlib_injector_downloads) {
        auto body = net::get_with_retry(http, {std::string(url)});
        if (!body) {
            last = std::move(body.error());
            continue;
        }
        const auto actual = digest_hex(Algorithm::sha256, *body);
        if (actual != agent_sha256()) {
            last = ErrorInfo(ErrorCode::hash_mismatch, "downloaded authlib-injector has the wrong sha256")
                       .with_detail("url", std::string(url))
                       .with_detail("expected", std::string(agent_sha256()))
                       .with_detail("actual", actual);
            continue;
        }
        TRY(os::write_file_atomic(jar, *body));
        return jar;
    }
    return last;
}

Result<void> inject_agent(std::vector<std::string>& args, std::string_view main_class, const fs::path& jar,
                          std::string_view api, std::string_view metadata_base64, std::string_view access_token)
{
    if (jar.native().contains('=')) {
        return ErrorInfo(ErrorCode::unsafe_path, "the agent's path holds \"=\", which Java would cut it at")
            .with_detail("path", jar);
    }
    const auto main = std::ranges::find(args, main_class);
    if (main == args.end()) {
        return ErrorInfo(ErrorCode::other, "main class not found in the command")
            .with_detail("main_class", std::string(main_class));
    }
    const auto at = args.insert(main, {fmt::format("-javaagent:{}={}", jar.native(), api),
                                       fmt::format("-Dauthlibinjector.yggdrasil.prefetched={}", metadata_base64)});
    for (auto arg = at + 3; arg + 1 < args.end(); ++arg) {
        if (*arg == "--accessToken" || *arg == "--session") {
            *(arg + 1) = access_token;
        } else if (*arg == "--userType") {
            *(arg + 1) = "mojang";
        }
    }
    return {};
}

} // namespace q7::skin
