#include "shell/windows/splash.hpp"

#include "q7-model/product.hpp"
#include "shell/brand_icon.hpp"

namespace q7::shell {
namespace {

/// A strip across the window, measured from its centre.
struct Band {
    int top;
    int height;
};

struct TextStyle {
    Band band;
    const char* font;
};

constexpr Band icon_band{-94, 44};
constexpr Band accent_band{-52, 4};
constexpr TextStyle name_style{{-40, 44}, "Sans Semi-Bold 28px"};
constexpr TextStyle status_style{{10, 26}, "Sans 14px"};

void draw_icon(cairo_t* canvas, int scale, const GdkRGBA& accent)
{
    const int side = icon_band.height;
    const double left = -side / 2.0;
    if (const auto icon = brand_icon(side * scale)) {
        const Handle<cairo_surface_t, cairo_surface_destroy> image(
            gdk_cairo_surface_create_from_pixbuf(icon.get(), scale, nullptr));
        cairo_set_source_surface(canvas, image.get(), left, icon_band.top);
        cairo_paint(canvas);
    } else {
        gdk_cairo_set_source_rgba(canvas, &accent);
        cairo_rectangle(canvas, left, accent_band.top, side, accent_band.height);
        cairo_fill(canvas);
    }
}

void draw_text(cairo_t* canvas, std::string_view text, const TextStyle& style, const GdkRGBA& colour)
{
    const Ref<PangoLayout> layout(pango_cairo_create_layout(canvas));
    const Handle<PangoFontDescription, pango_font_description_free> font(
        pango_font_description_from_string(style.font));
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));

    Size size{};
    pango_layout_get_pixel_size(layout.get(), &size.width, &size.height);
    const int left = -size.width / 2;
    const int top = style.band.top + ((style.band.height - size.height) / 2);
    cairo_move_to(canvas, left, top);
    gdk_cairo_set_source_rgba(canvas, &colour);
    pango_cairo_show_layout(canvas, layout.get());
}

} // namespace

Splash::Splash(const Palette& palette, std::string status)
    : palette_(palette), status_(std::move(status)), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL))
{
    auto* window = GTK_WINDOW(window_.get());
    gtk_window_set_title(window, std::string(product_name).c_str());
    gtk_window_set_role(window, "q7-splash");
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(window, main_window_size.width, main_window_size.height);
    gtk_widget_set_app_paintable(window_.get(), TRUE);
    gtk_widget_add_events(window_.get(), GDK_BUTTON_PRESS_MASK);

    signals_.connect<&Splash::on_draw>(window, "draw", this);
    signals_.connect<&Splash::on_press>(window, "button-press-event", this);
    g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    gtk_widget_show(window_.get());
}

gboolean Splash::on_draw(cairo_t* canvas)
{
    gdk_cairo_set_source_rgba(canvas, &palette_.background);
    cairo_paint(canvas);

    const int centre_x = gtk_widget_get_allocated_width(window_.get()) / 2;
    const int centre_y = gtk_widget_get_allocated_height(window_.get()) / 2;
    cairo_translate(canvas, centre_x, centre_y);
    draw_icon(canvas, gtk_widget_get_scale_factor(window_.get()), palette_.accent);
    draw_text(canvas, product_name, name_style, palette_.text);
    draw_text(canvas, status_, status_style, palette_.soft_text);
    return GDK_EVENT_STOP;
}

gboolean Splash::on_press(GdkEventButton* event)
{
    gtk_window_begin_move_drag(GTK_WINDOW(window_.get()), static_cast<int>(event->button),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time);
    return GDK_EVENT_STOP;
}

} // namespace q7::shell
