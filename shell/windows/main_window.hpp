#pragma once

#include "app/core/desktop.hpp"
#include "shell/web/web_window.hpp"
#include "shell/windows/drop_target.hpp"
#include "shell/windows/edge_resizer.hpp"

namespace q7::shell {

/// The window of the front end. It has no frame: the page draws the title bar and asks for what its buttons do.
class MainWindow {
public:
    struct Listener {
        std::function<void()> on_page_started;
        std::function<void()> on_close_requested;
        std::function<void(bool)> on_maximized;
        std::function<void(const app::FileDrop&)> on_file_drop;
    };

    /// Starts to load the front end, in a window that is still hidden.
    MainWindow(WebKitWebContext* context, const Palette& palette, Listener listener);

    /// Shows the window, restores it if it is minimised, and gives it the focus.
    void present() const;
    [[nodiscard]] bool was_shown() const;
    void perform(app::WindowAction action) const;

    [[nodiscard]] const WebWindow& web() const { return web_; }

private:
    gboolean on_state(GdkEventWindowState* event);
    void start_drag() const;

    WebWindow web_;
    EdgeResizer resizer_;
    DropTarget drop_target_;
    std::function<void(bool)> on_maximized_;
    Signals signals_;
};

} // namespace q7::shell
