/*
 * Finds, closes, locates and moves the windows of other programs over one xcb connection, opened
 * on construction. The constructor looks up the root window and the atoms once, and later calls
 * rely on them. of_process starts from the window manager's list, or from the root's children
 * without one, and narrows it by each window's properties. Requests with a reply go through
 * answer, those without through checked; both block until the server has responded or the
 * connection fails.
 */
#include "q7-os/windows.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string_view>

namespace q7::os {

namespace {

// xcb allocates replies and errors with malloc, so they must go back through free rather than
// delete.
struct Free {
    void operator()(void* memory) const { std::free(memory); }
};

template <class T>
using Reply = std::unique_ptr<T, Free>;

constexpr std::uint8_t word_bits = 32;

/// The names of the X protocol's own errors, by code.
std::string_view error_name(std::uint8_t code)
{
    static constexpr std::array<std::string_view, 18> names{
        "",          "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation",
    };
    // Code 3 gives "BadWindow". Code 0 is no error and codes from 18 up lie outside the table, so
    // both get the fallback text.
    return code < names.size() && code != 0 ? names.at(code) : "an error of an extension";
}
// xcb_get_property counts its length in 32-bit words, so at most 16 KiB of a property is read and
// a longer window list is cut after 4096 entries.
constexpr std::uint32_t longest_property_words = 4096;

} // namespace

/// A connection that failed answers every request with no reply, which the callers treat like a vanished window.
class ForeignWindows::Display {
public:
    // xcb_connect returns an object even when it fails, and that object still has to go to
    // xcb_disconnect.
    Display() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        // A failed connection has no setup to read, so root then stays XCB_NONE.
        if (xcb_connection_has_error(get()) == 0) {
            root = xcb_setup_roots_iterator(xcb_get_setup(get())).data->root;
        }
        client_list = atom("_NET_CLIENT_LIST");
        owner_pid = atom("_NET_WM_PID");
        protocols = atom("WM_PROTOCOLS");
        delete_window = atom("WM_DELETE_WINDOW");
    }

    xcb_connection_t* get() const { return connection_.get(); }

    /// Waits for the answer to `request`; null when the server refused it.
    template <class T, class Cookie>
    Reply<T> answer(T* (*wait_for)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie request) const
    {
        xcb_generic_error_t* error = nullptr;
        Reply<T> reply(wait_for(get(), request, &error));
        // The error is still null after a success or a lost connection, which free accepts.
        std::free(error);
        return reply;
    }

    bool succeeded(xcb_void_cookie_t request) const { return checked(request).has_value(); }

    Result<void> checked(xcb_void_cookie_t request) const
    {
        if (const Reply<xcb_generic_error_t> error(xcb_request_check(get(), request)); error) {
            return ErrorInfo(ErrorCode::other, std::string(error_name(error->error_code)));
        }
        // xcb_request_check returns null both for success and for a broken connection, so only
        // this second test tells them apart.
        if (xcb_connection_has_error(get()) != 0) {
            return ErrorInfo(ErrorCode::other, "no connection to the X server");
        }
        return {};
    }

    std::vector<std::uint32_t> property(xcb_window_t window, xcb_atom_t name) const
    {
        const auto reply = answer(xcb_get_property_reply,
                                  xcb_get_property(get(), 0, window, name, XCB_ATOM_ANY, 0, longest_property_words));
        // A property that is not set comes back with format 0 and so counts as empty. The cast
        // below needs 32-bit items, and value_len counts items, not bytes.
        if (!reply || reply->format != word_bits) {
            return {};
        }
        const std::span words(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())), reply->value_len);
        return {words.begin(), words.end()};
    }

    /// What a window manager lists; without one, the visible windows on the root.
    std::vector<xcb_window_t> open_windows() const
    {
        auto windows = property(root, client_list);
        if (!windows.empty()) {
            return windows;
        }
        // The list is empty here, so the children found are the whole result.
        if (const auto tree = answer(xcb_query_tree_reply, xcb_query_tree(get(), root))) {
            const std::span children(xcb_query_tree_children(tree.get()), tree->children_len);
            std::ranges::copy_if(children, std::back_inserter(windows), [&](auto child) { return is_shown(child); });
        }
        return windows;
    }

    xcb_window_t root = XCB_NONE;
    xcb_atom_t client_list = XCB_NONE;
    xcb_atom_t owner_pid = XCB_NONE;
    xcb_atom_t protocols = XCB_NONE;
    xcb_atom_t delete_window = XCB_NONE;

private:
    // The 0 lets the server create an atom that does not exist yet, so XCB_NONE means that the
    // request failed.
    xcb_atom_t atom(std::string_view name) const
    {
        const auto reply = answer(xcb_intern_atom_reply,
                                  xcb_intern_atom(get(), 0, static_cast<std::uint16_t>(name.size()), name.data()));
        return reply ? reply->atom : xcb_atom_t{XCB_NONE};
    }

    bool is_shown(xcb_window_t window) const
    {
        const auto reply = answer(xcb_get_window_attributes_reply, xcb_get_window_attributes(get(), window));
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
        // no top-level windows of interest.
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE && reply->override_redirect == 0;
    }

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_;
};

ForeignWindows::ForeignWindows() : display_(std::make_unique<Display>()) {}

ForeignWindows::~ForeignWindows() = default;

std::vector<WindowId> ForeignWindows::of_process(Pid pid)
{
    auto windows = display_->open_windows();
    std::erase_if(windows, [&](WindowId window) {
        // The property must be exactly one word equal to the pid. A window without it yields an
        // empty vector and is dropped, as is one that vanished since it was listed. The transient
        // test costs another round trip, so it runs only for windows of the right process.
        return display_->property(window, display_->owner_pid) != std::vector{static_cast<std::uint32_t>(pid)} ||
               !display_->property(window, XCB_ATOM_WM_TRANSIENT_FOR).empty();
    });
    return windows;
}

Result<void> ForeignWindows::request_close(WindowId window)
{
    // The server takes exactly 32 bytes, the size of this struct; zeroing it keeps the unused data
    // words defined.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = word_bits;
    message.window = window;
    message.type = display_->protocols;
    message.data.data32[0] = display_->delete_window;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server sends the message to the client that created the window.
    // Success means that it was sent, not that the window has closed.
    return display_->checked(xcb_send_event_checked(display_->get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&message)));
}

std::optional<WindowPosition> ForeignWindows::position(WindowId window)
{
    // Translating the window's own origin to the root also works when a window manager has put the
    // window inside a frame, where its stored position is relative to that frame.
    const auto reply = display_->answer(xcb_translate_coordinates_reply,
                                        xcb_translate_coordinates(display_->get(), window, display_->root, 0, 0));
    return reply ? std::optional(WindowPosition{reply->dst_x, reply->dst_y}) : std::nullopt;
}

void ForeignWindows::move(WindowId window, WindowPosition to)
{
    const std::array values{to.left, to.top};
    // The outcome is dropped on purpose, but the checked form collects an error here instead of
    // leaving it in the connection's event queue.
    display_->succeeded(xcb_configure_window_checked(display_->get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                                                     values.data()));
}

} // namespace q7::os
