#include "shell/windows/splash.hpp"

#include "q7-base/threads.hpp"
#include "q7-model/product.hpp"
#include "shell/embedded.hpp"
#include "shell/glib/handles.hpp"

#include <cairo-xcb.h>
#include <pango/pangocairo.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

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

/// What `_NET_WM_MOVERESIZE` calls moving the window with the pointer.
constexpr std::uint32_t move_with_pointer = 8;
/// The `_MOTIF_WM_HINTS` that ask for no frame: only the decorations are given, and they are none.
constexpr std::array<std::uint32_t, 5> no_frame{2, 0, 0, 0, 0};

using Connection = Handle<xcb_connection_t, xcb_disconnect>;
using Surface = Handle<cairo_surface_t, cairo_surface_destroy>;
using Canvas = Handle<cairo_t, cairo_destroy>;

void set_colour(cairo_t* canvas, const GdkRGBA& colour)
{
    cairo_set_source_rgb(canvas, colour.red, colour.green, colour.blue);
}

std::uint32_t pixel_of(const GdkRGBA& colour)
{
    const auto channel = [](double value) { return static_cast<std::uint32_t>(std::lround(value * 255.0)); };
    return (channel(colour.red) << 16U) | (channel(colour.green) << 8U) | channel(colour.blue);
}

/// The brand icon, decoded by cairo: no toolkit runs on this thread.
Surface brand_icon_image()
{
    struct Reader {
        std::string bytes;
        std::size_t offset = 0;
    } reader{read_embedded(icon_files(), "/korvane-launcher.png").value_or(""), 0};
    const auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto& from = *static_cast<Reader*>(closure);
        if (from.bytes.size() - from.offset < length) {
            return CAIRO_STATUS_READ_ERROR;
        }
        std::memcpy(data, from.bytes.data() + from.offset, length);
        from.offset += length;
        return CAIRO_STATUS_SUCCESS;
    };
    Surface image(cairo_image_surface_create_from_png_stream(read, &reader));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image.get()) == 0) {
        return nullptr;
    }
    return image;
}

void draw_icon(cairo_t* canvas, const GdkRGBA& accent)
{
    const int side = icon_band.height;
    const double left = -side / 2.0;
    if (const auto icon = brand_icon_image()) {
        cairo_save(canvas);
        cairo_translate(canvas, left, icon_band.top);
        const double scale = static_cast<double>(side) / cairo_image_surface_get_width(icon.get());
        cairo_scale(canvas, scale, scale);
        cairo_set_source_surface(canvas, icon.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(canvas), CAIRO_FILTER_BEST);
        cairo_paint(canvas);
        cairo_restore(canvas);
    } else {
        set_colour(canvas, accent);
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

    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    // Whole pixels, as the text would be placed in a window of the toolkit.
    const int left = -width / 2;
    const int top = style.band.top + ((style.band.height - height) / 2);
    cairo_move_to(canvas, left, top);
    set_colour(canvas, colour);
    pango_cairo_show_layout(canvas, layout.get());
}

xcb_visualtype_t* visual_of(const xcb_screen_t& screen)
{
    for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem > 0; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen.root_visual) {
                return visual.data;
            }
        }
    }
    return nullptr;
}

/// The toolkit's own scale, which the main window will have too.
int window_scale()
{
    const char* scale = std::getenv("GDK_SCALE");
    const int value = scale ? std::atoi(scale) : 1;
    return value > 0 ? value : 1;
}

} // namespace

/// The window and its connection, which the thread owns and the destructor may wake.
struct Splash::Window {
    std::mutex mutex;
    xcb_connection_t* connection = nullptr;
    xcb_window_t id = 0;
    xcb_atom_t close = 0;
    bool closing = false;

    /// Sends the window the word to go, which its thread waits for.
    void ask_to_close()
    {
        const std::scoped_lock lock(mutex);
        closing = true;
        if (connection == nullptr) {
            return;
        }
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = close;
        xcb_send_event(connection, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }
};

namespace {

class SplashWindow {
public:
    SplashWindow(xcb_connection_t* connection, const xcb_screen_t& screen, const Palette& palette)
        : connection_(connection), screen_(screen), palette_(palette)
    {
    }

    xcb_atom_t atom(std::string_view name) const
    {
        const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
        const Handle<xcb_intern_atom_reply_t, std::free> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_window_t create(std::string_view title)
    {
        scale_ = window_scale();
        width_ = main_window_size.width * scale_;
        height_ = main_window_size.height * scale_;
        const auto x = static_cast<std::int16_t>(std::max(0, (screen_.width_in_pixels - width_) / 2));
        const auto y = static_cast<std::int16_t>(std::max(0, (screen_.height_in_pixels - height_) / 2));
        id_ = xcb_generate_id(connection_);
        // The server fills the window with the background as soon as it shows, before a first draw.
        const std::array<std::uint32_t, 2> values{pixel_of(palette_.background),
                                                  XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen_.root, x, y,
                          static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values.data());
        describe(title);
        xcb_map_window(connection_, id_);
        xcb_flush(connection_);
        return id_;
    }

    void draw(const std::string& status) const
    {
        auto* visual = visual_of(screen_);
        if (visual == nullptr) {
            return;
        }
        const Surface surface(cairo_xcb_surface_create(connection_, id_, visual, width_, height_));
        const Canvas canvas(cairo_create(surface.get()));
        set_colour(canvas.get(), palette_.background);
        cairo_paint(canvas.get());
        cairo_scale(canvas.get(), scale_, scale_);
        cairo_translate(canvas.get(), main_window_size.width / 2.0, main_window_size.height / 2.0);
        draw_icon(canvas.get(), palette_.accent);
        draw_text(canvas.get(), product_name, name_style, palette_.text);
        draw_text(canvas.get(), status, status_style, palette_.soft_text);
        cairo_surface_flush(surface.get());
        xcb_flush(connection_);
    }

    /// Hands the window to the window manager to move with the pointer, from anywhere in it.
    void start_move(const xcb_button_press_event_t& press) const
    {
        xcb_ungrab_pointer(connection_, press.time);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id_;
        message.type = atom("_NET_WM_MOVERESIZE");
        message.data.data32[0] = static_cast<std::uint32_t>(press.root_x);
        message.data.data32[1] = static_cast<std::uint32_t>(press.root_y);
        message.data.data32[2] = move_with_pointer;
        message.data.data32[3] = press.detail;
        message.data.data32[4] = 1;
        xcb_send_event(connection_, 0, screen_.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    void set(std::string_view property, xcb_atom_t type, std::uint8_t format, std::uint32_t length,
             const void* data) const
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id_, atom(property), type, format, length, data);
    }

    /// A splash without a frame or a taskbar entry, which the window manager centres and keeps above.
    void describe(std::string_view title) const
    {
        const auto length = static_cast<std::uint32_t>(title.size());
        set("WM_NAME", XCB_ATOM_STRING, 8, length, title.data());
        set("_NET_WM_NAME", atom("UTF8_STRING"), 8, length, title.data());
        constexpr std::string_view wm_class = "korvane-launcher\0Korvane Launcher";
        set("WM_CLASS", XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(wm_class.size() + 1), wm_class.data());
        const auto pid = static_cast<std::uint32_t>(::getpid());
        set("_NET_WM_PID", XCB_ATOM_CARDINAL, 32, 1, &pid);
        const auto type = atom("_NET_WM_WINDOW_TYPE_SPLASH");
        set("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32, 1, &type);
        const auto skip_taskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
        set("_NET_WM_STATE", XCB_ATOM_ATOM, 32, 1, &skip_taskbar);
        const auto hints = atom("_MOTIF_WM_HINTS");
        set("_MOTIF_WM_HINTS", hints, 32, static_cast<std::uint32_t>(no_frame.size()), no_frame.data());
    }

    xcb_connection_t* connection_;
    const xcb_screen_t& screen_;
    Palette palette_;
    xcb_window_t id_ = 0;
    int scale_ = 1;
    int width_ = 0;
    int height_ = 0;
};

void show(Splash::Window& shared, const Palette& palette, const std::string& status)
{
    int screen_number = 0;
    const Connection connection(xcb_connect(nullptr, &screen_number));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int skip = 0; skip < screen_number && screens.rem > 0; ++skip) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return;
    }
    SplashWindow window(connection.get(), *screens.data, palette);
    {
        const std::scoped_lock lock(shared.mutex);
        if (shared.closing) {
            return;
        }
        shared.connection = connection.get();
        shared.close = window.atom("Q7_SPLASH_CLOSE");
        shared.id = window.create(product_name);
    }
    while (const Handle<xcb_generic_event_t, std::free> event{xcb_wait_for_event(connection.get())}) {
        const auto kind = event->response_type & ~0x80U;
        if (kind == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(event.get())->count == 0) {
            window.draw(status);
        } else if (kind == XCB_BUTTON_PRESS) {
            window.start_move(*reinterpret_cast<xcb_button_press_event_t*>(event.get()));
        } else if (kind == XCB_CLIENT_MESSAGE &&
                   reinterpret_cast<xcb_client_message_event_t*>(event.get())->type == shared.close) {
            break;
        }
    }
    const std::scoped_lock lock(shared.mutex);
    shared.connection = nullptr;
    xcb_destroy_window(connection.get(), shared.id);
    xcb_flush(connection.get());
}

} // namespace

Splash::Splash(const Palette& palette, std::string status)
    : window_(std::make_shared<Window>()),
      thread_(spawn_thread("q7-splash", [window = window_, palette, status = std::move(status)](std::stop_token) {
          show(*window, palette, status);
      }))
{
}

Splash::~Splash()
{
    if (window_) {
        window_->ask_to_close();
    }
}

} // namespace q7::shell
