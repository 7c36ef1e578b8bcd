#pragma once

#include <string_view>

namespace q7::app {

/// How the desktop knows the launcher's windows.
inline constexpr std::string_view executable_name = "korvane-launcher";

/// Names the single-instance lock and the web view's folders.
inline constexpr std::string_view application_id = "app.korvane.Launcher";

} // namespace q7::app
