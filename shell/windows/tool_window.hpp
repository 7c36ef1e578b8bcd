#pragma once

#include "app/core/desktop.hpp"
#include "shell/web/web_window.hpp"

namespace q7::shell {

inline constexpr Size tool_window_size{1120, 780};
inline constexpr Size tool_window_min_size{640, 460};

/// A window of its own for one of the catalog's web tools, with a frame and title bar of the desktop's. It shows the
/// launcher's tool page, which frames the tool, or the tool's page itself; either way it never leaves the maker's
/// pages, and whatever would open another window goes to the browser.
class ToolWindow {
public:
    ToolWindow(WebKitWebContext* context, const app::ToolWindow& tool, std::function<void()> on_close_requested);

    void present() const;

private:
    WebWindow web_;
};

} // namespace q7::shell
