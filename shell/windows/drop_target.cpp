#include "shell/windows/drop_target.hpp"

#include <span>

namespace q7::shell {
namespace {

std::vector<std::string> local_paths(GtkSelectionData* data)
{
    const Handle<char*, g_strfreev> uris(gtk_selection_data_get_uris(data));
    std::vector<std::string> paths;
    for (const char* uri : std::span(uris.get(), uris ? g_strv_length(uris.get()) : 0)) {
        if (const OwnedText path{g_filename_from_uri(uri, nullptr, nullptr)}) {
            paths.emplace_back(path.get());
        }
    }
    return paths;
}

} // namespace

DropTarget::DropTarget(GtkWindow* window, GtkWidget* content, std::function<void(const app::FileDrop&)> report)
    : window_(GTK_WIDGET(window)), report_(std::move(report))
{
    gtk_drag_dest_unset(content);
    gtk_drag_dest_set(window_, GTK_DEST_DEFAULT_DROP, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(window_);
    signals_.connect<&DropTarget::on_motion>(window, "drag-motion", this);
    signals_.connect<&DropTarget::on_leave>(window, "drag-leave", this);
    signals_.connect<&DropTarget::on_data>(window, "drag-data-received", this);
}

gboolean DropTarget::on_motion(GdkDragContext* drag, int /*x*/, int /*y*/, guint time)
{
    // A link or an image that is dragged within the page has a URI too.
    const bool from_outside = gtk_drag_get_source_widget(drag) == nullptr;
    if (!from_outside || gtk_drag_dest_find_target(window_, drag, nullptr) == GDK_NONE) {
        return FALSE;
    }
    gdk_drag_status(drag, GDK_ACTION_COPY, time);
    if (!std::exchange(hovering_, true)) {
        report_({.phase = app::DropPhase::enter});
    }
    return TRUE;
}

void DropTarget::on_leave(GdkDragContext* /*drag*/, guint /*time*/)
{
    if (std::exchange(hovering_, false)) {
        report_({.phase = app::DropPhase::leave});
    }
}

void DropTarget::on_data(GdkDragContext* /*drag*/, int /*x*/, int /*y*/, GtkSelectionData* data, guint /*info*/,
                         guint /*time*/)
{
    report_({.phase = app::DropPhase::drop, .paths = local_paths(data)});
}

} // namespace q7::shell
