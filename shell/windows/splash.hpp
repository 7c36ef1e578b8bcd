#pragma once

#include "shell/glib/signals.hpp"
#include "shell/windows/look.hpp"

#include <gtk/gtk.h>

#include <string>

namespace q7::shell {

/// Stands where the main window will be while the web view starts, drawn by the event loop.
class Splash {
public:
    Splash(const Palette& palette, std::string status);

private:
    gboolean on_draw(cairo_t* canvas);
    gboolean on_press(GdkEventButton* event);

    Palette palette_;
    std::string status_;
    Handle<GtkWidget, gtk_widget_destroy> window_;
    Signals signals_;
};

} // namespace q7::shell
