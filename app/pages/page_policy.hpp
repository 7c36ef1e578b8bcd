#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Where the launcher's own pages live, what they may load, and who may call commands.
namespace q7::app {

inline constexpr std::string_view app_origin = "app://localhost";

bool is_app_url(std::string_view url);

/// Any page can send a request to the bridge, but the engine sets `Origin` on every POST, and no script can forge it.
bool may_call_commands(std::string_view method, std::string_view origin);

/// The policy of every embedded page. `script_hashes` are the SHA-256 digests of the embedded scripts, in Base64.
std::string content_security_policy(std::vector<std::string_view> script_hashes);

/// The media type of an embedded file, by its extension.
std::string_view content_type_of(std::string_view path);

} // namespace q7::app
