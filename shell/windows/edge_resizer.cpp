#include "shell/windows/edge_resizer.hpp"

#include <array>

namespace q7::shell {
namespace {

constexpr double edge_width = 4;
/// How far a corner reaches along its two edges, so that it is easy to hit.
constexpr double corner_length = 14;

/// In the order of `GdkWindowEdge`.
constexpr std::array cursor_names{"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                  "e-resize",  "sw-resize", "s-resize",  "se-resize"};

/// 0 within `margin` of the start, 2 within `margin` of the end, else 1.
std::size_t zone(double position, int length, double margin)
{
    if (position < margin) {
        return 0;
    }
    return position >= length - margin ? 2 : 1;
}

} // namespace

EdgeResizer::EdgeResizer(GtkWindow* window, GtkWidget* content) : window_(window), content_(content)
{
    signals_.connect<&EdgeResizer::on_motion>(content, "motion-notify-event", this);
    signals_.connect<&EdgeResizer::on_press>(content, "button-press-event", this);
}

std::optional<GdkWindowEdge> EdgeResizer::edge_at(double x, double y) const
{
    using Row = std::array<std::optional<GdkWindowEdge>, 3>;
    static constexpr std::array edges{
        Row{GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH, GDK_WINDOW_EDGE_NORTH_EAST},
        Row{GDK_WINDOW_EDGE_WEST, std::nullopt, GDK_WINDOW_EDGE_EAST},
        Row{GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH, GDK_WINDOW_EDGE_SOUTH_EAST},
    };
    const auto edge_within = [&](double margin) {
        return edges.at(zone(y, gtk_widget_get_allocated_height(content_), margin))
            .at(zone(x, gtk_widget_get_allocated_width(content_), margin));
    };
    if (gtk_window_is_maximized(window_) || !edge_within(edge_width)) {
        return std::nullopt;
    }
    return edge_within(corner_length);
}

gboolean EdgeResizer::on_motion(GdkEventMotion* event)
{
    const bool dragging_in_page = (event->state & GDK_BUTTON1_MASK) != 0;
    const auto edge = dragging_in_page ? std::nullopt : edge_at(event->x, event->y);
    if (edge != hovered_) {
        GdkWindow* surface = gtk_widget_get_window(content_);
        if (!hovered_) {
            GdkCursor* current = gdk_window_get_cursor(surface);
            page_cursor_ = current == nullptr ? nullptr : retain(current);
        }
        const Ref<GdkCursor> arrow(
            edge ? gdk_cursor_new_from_name(gdk_window_get_display(surface), cursor_names.at(*edge)) : nullptr);
        gdk_window_set_cursor(surface, edge ? arrow.get() : page_cursor_.get());
        hovered_ = edge;
    }
    return edge ? GDK_EVENT_STOP : GDK_EVENT_PROPAGATE;
}

gboolean EdgeResizer::on_press(GdkEventButton* event)
{
    const auto edge = edge_at(event->x, event->y);
    if (!edge || event->button != GDK_BUTTON_PRIMARY) {
        return GDK_EVENT_PROPAGATE;
    }
    gtk_window_begin_resize_drag(window_, *edge, GDK_BUTTON_PRIMARY, static_cast<int>(event->x_root),
                                 static_cast<int>(event->y_root), event->time);
    return GDK_EVENT_STOP;
}

} // namespace q7::shell
