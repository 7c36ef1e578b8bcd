#pragma once

#include <optional>
#include <string>

namespace q7::os {

/// The proxy that the desktop's own settings give for `url`, as GIO's resolver reads them: on GNOME its proxy
/// settings, elsewhere what libproxy finds. A URL for libcurl such as "http://proxy:3128" or "socks5h://proxy:1080", so
/// that names are resolved where the desktop has them resolved; none for a direct connection, or where the answer is
/// of no kind that libcurl speaks. May block, as a configuration script is
/// fetched and run.
std::optional<std::string> desktop_proxy_for(const std::string& url);

} // namespace q7::os
