#pragma once

#include <string>
#include <string_view>

namespace q7 {

inline constexpr std::string_view product_name = "Korvane Launcher";

/// "0.2.11"
std::string_view product_version();

/// "<name>/<version> (<contact address>)", with "-" for whatever a header's token may not hold.
std::string user_agent_for(std::string_view name, std::string_view version);

/// The launcher's own User-Agent.
std::string user_agent();

} // namespace q7
