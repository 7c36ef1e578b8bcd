// Stands in for a file manager: a small window in the screen's corner, from which the URIs given as arguments can be
// dragged. Prints "ready" once it is shown, and "dragging" when a drag has begun.

#include <gtk/gtk.h>

#include <iostream>

namespace {

constexpr int side = 60;

void give_uris(GtkWidget* /*window*/, GdkDragContext* /*drag*/, GtkSelectionData* data, guint /*info*/, guint /*time*/,
               char** uris)
{
    gtk_selection_data_set_uris(data, uris);
}

void say(const char* line)
{
    std::cout << line << '\n';
}

} // namespace

int main(int /*argc*/, char** argv)
{
    std::cout << std::unitbuf;
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_default_size(GTK_WINDOW(window), side, side);
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(window);
    g_signal_connect(window, "drag-data-get", G_CALLBACK(give_uris), argv + 1);
    g_signal_connect(window, "drag-begin", G_CALLBACK(+[] { say("dragging"); }), nullptr);
    gtk_widget_show(window);
    gdk_display_sync(gdk_display_get_default());
    say("ready");
    gtk_main();
}
