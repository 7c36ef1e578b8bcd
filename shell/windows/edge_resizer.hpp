#pragma once

#include "shell/glib/signals.hpp"

#include <gtk/gtk.h>

#include <optional>

namespace q7::shell {

/// Lets the player resize an undecorated window at its edges. `content` fills the window and never sees the pointer
/// while it is over an edge.
class EdgeResizer {
public:
    EdgeResizer(GtkWindow* window, GtkWidget* content);

private:
    [[nodiscard]] std::optional<GdkWindowEdge> edge_at(double x, double y) const;
    gboolean on_motion(GdkEventMotion* event);
    gboolean on_press(GdkEventButton* event);

    GtkWindow* window_;
    GtkWidget* content_;
    std::optional<GdkWindowEdge> hovered_;
    Ref<GdkCursor> page_cursor_;
    Signals signals_;
};

} // namespace q7::shell
