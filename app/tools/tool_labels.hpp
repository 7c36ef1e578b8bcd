#pragma once

// The labels of tool windows. A window's label is its identity, and the only thing about a caller that a tool command
// may trust: it comes from the web view, never from the page.

#include "app/core/commands.hpp"

namespace q7::app {

/// Framed tools, whose label begins with `tool_window_prefix`, are shown by the launcher's tool page, which alone may
/// save; direct ones load the tool's own page, and their windows reach no command.
inline constexpr std::string_view direct_tool_prefix = "toolx-";

/// The prefix, then the first 60 characters of the id with all but ASCII letters, digits and "-" made "_".
std::string tool_window_label(std::string_view tool_id, bool framed);

} // namespace q7::app
