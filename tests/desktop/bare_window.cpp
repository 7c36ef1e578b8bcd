// The reference of the start-up benchmark: a WebKitGTK window with an empty page, whose first script ends the program.

#include <webkit2/webkit2.h>

#include <cstdio>

int main()
{
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 740);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "notify::title", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<script>document.title = 'ran'</script>", nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return std::fputs("first script ran\n", stderr) < 0 ? 1 : 0;
}
