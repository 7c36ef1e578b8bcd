#include "shell/windows/main_window.hpp"

#include "app/pages/page_policy.hpp"
#include "q7-model/product.hpp"

namespace q7::shell {

MainWindow::MainWindow(WebKitWebContext* context, const Palette& palette, Listener listener)
    : web_(context, {.label = std::string(app::main_window_label),
                     .title = std::string(product_name),
                     .size = main_window_size,
                     .min_size = main_window_min_size,
                     .background = palette.background,
                     .on_page_started = std::move(listener.on_page_started),
                     .on_close_requested = std::move(listener.on_close_requested)}),
      resizer_(web_.window(), GTK_WIDGET(web_.view())),
      drop_target_(web_.window(), GTK_WIDGET(web_.view()), std::move(listener.on_file_drop)),
      on_maximized_(std::move(listener.on_maximized))
{
    gtk_window_set_decorated(web_.window(), FALSE);
    signals_.connect<&MainWindow::on_state>(web_.window(), "window-state-event", this);
    web_.load(std::string(app::app_origin) + "/index.html");
    // Done while the web process starts, this does not hold up the page's first requests.
    gtk_widget_realize(GTK_WIDGET(web_.view()));
}

void MainWindow::present() const
{
    gtk_window_deiconify(web_.window());
    gtk_window_present(web_.window());
}

bool MainWindow::was_shown() const
{
    return gtk_widget_get_visible(GTK_WIDGET(web_.window())) != FALSE;
}

void MainWindow::perform(app::WindowAction action) const
{
    GtkWindow* window = web_.window();
    switch (action) {
    case app::WindowAction::minimize:
        gtk_window_iconify(window);
        break;
    case app::WindowAction::toggle_maximize:
        (gtk_window_is_maximized(window) ? gtk_window_unmaximize : gtk_window_maximize)(window);
        break;
    case app::WindowAction::close:
        gtk_window_close(window);
        break;
    case app::WindowAction::start_drag:
        start_drag();
        break;
    }
}

gboolean MainWindow::on_state(GdkEventWindowState* event)
{
    on_maximized_((event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
    return GDK_EVENT_PROPAGATE;
}

void MainWindow::start_drag() const
{
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(web_.window()));
    if (surface == nullptr) {
        return;
    }
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface)));
    GdkPoint position{};
    GdkModifierType buttons{};
    gdk_window_get_device_position(surface, pointer, &position.x, &position.y, &buttons);
    // The request comes through the page. After a quick click the button is up again, and the window would stick to
    // the pointer.
    if ((buttons & GDK_BUTTON1_MASK) != 0) {
        gdk_window_get_root_coords(surface, position.x, position.y, &position.x, &position.y);
        gtk_window_begin_move_drag(web_.window(), GDK_BUTTON_PRIMARY, position.x, position.y, GDK_CURRENT_TIME);
    }
}

} // namespace q7::shell
