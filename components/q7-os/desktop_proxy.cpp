#include "q7-os/desktop_proxy.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace q7::os {
namespace {

struct SpokenScheme {
    std::string_view gio;
    std::string_view curl;
};

/// GIO lets a SOCKS 5 proxy resolve the host, as the web view's connections do; libcurl does so only under the name
/// "socks5h". A SOCKS 4 request carries an address alone, which GIO and libcurl both find on this machine.
constexpr std::array<SpokenScheme, 6> spoken_schemes{{
    {"http", "http"},
    {"https", "https"},
    {"socks4", "socks4"},
    {"socks4a", "socks4a"},
    {"socks5", "socks5h"},
    {"socks5h", "socks5h"},
}};

} // namespace

std::optional<std::string> desktop_proxy_for(const std::string& url)
{
    GError* error = nullptr;
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> proxies(
        g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error), g_strfreev);
    g_clear_error(&error);
    for (auto* const* each = proxies.get(); each && *each; ++each) {
        const std::string_view proxy = *each;
        const auto scheme = proxy.substr(0, proxy.find("://"));
        if (scheme == "direct" || scheme.size() == proxy.size()) {
            return std::nullopt;
        }
        if (const auto* const spoken = std::ranges::find(spoken_schemes, scheme, &SpokenScheme::gio);
            spoken != spoken_schemes.end()) {
            return std::string(spoken->curl).append(proxy.substr(scheme.size()));
        }
    }
    return std::nullopt;
}

} // namespace q7::os
