#pragma once

#include "app/window/file_drop.hpp"
#include "shell/glib/signals.hpp"

#include <gtk/gtk.h>

#include <functional>

namespace q7::shell {

/// Takes the files that are dropped on `window` away from `content`, a web view, which would hide their paths.
class DropTarget {
public:
    DropTarget(GtkWindow* window, GtkWidget* content, std::function<void(const app::FileDrop&)> report);

private:
    gboolean on_motion(GdkDragContext* drag, int x, int y, guint time);
    void on_leave(GdkDragContext* drag, guint time);
    void on_data(GdkDragContext* drag, int x, int y, GtkSelectionData* data, guint info, guint time);

    GtkWidget* window_;
    std::function<void(const app::FileDrop&)> report_;
    bool hovering_ = false;
    Signals signals_;
};

} // namespace q7::shell
