#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Where the launcher's own pages live, what they may load, and who may call commands.
namespace q7::app {

inline constexpr std::string_view app_origin = "app://localhost";

bool is_app_url(std::string_view url);

/// What a window's pages may be.
enum class PageRule {
    /// The launcher's own pages, and nothing else in any frame.
    own_pages,
    /// The launcher's tool page on top, the maker's tool in a frame of it.
    framed_tool,
    /// The tool's own page on top, which must be on the maker's site.
    direct_tool,
};

/// Whether a frame of a window under `rule` may go to `url`. The engine does not say which frame asks, so this lets
/// through what some frame may load, and `may_show` decides once the answer comes.
bool may_navigate(PageRule rule, std::string_view url);

/// Whether the top frame (or another frame) of a window under `rule` may show the page of `url`.
bool may_show(PageRule rule, std::string_view url, bool top_frame);

/// Any page can send a request to the bridge, but the engine sets `Origin` on every POST, and no script can forge it.
bool may_call_commands(std::string_view method, std::string_view origin);

/// The policy of every embedded page. `script_hashes` are the SHA-256 digests of the embedded scripts, in Base64.
std::string content_security_policy(std::vector<std::string_view> script_hashes);

/// The media type of an embedded file, by its extension.
std::string_view content_type_of(std::string_view path);

} // namespace q7::app
