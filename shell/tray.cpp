/*
 * Puts an icon with a menu on the session bus and passes clicks on to the caller's actions.
 * Creation first asks the watcher whether a host draws icons, then builds the object, which
 * requests its bus name and exports the menu and the item, and last registers that name with the
 * watcher. From then on the desktop reads the item's properties and activates it over the bus,
 * while menu clicks come in as dbusmenu signals. Both ways end in on_show or on_quit, which post
 * the action.
 */
#include "shell/tray.hpp"

#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"
#include "shell/brand_icon.hpp"
#include "shell/glib/main_thread.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <span>

namespace q7::shell {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/StatusNotifierItem/Menu";
// Calls to the watcher block the calling thread. Creation makes two of them, so a watcher that
// hangs can hold it up for about four seconds.
constexpr int watcher_time_limit_ms = 2000;
constexpr int icon_pixels = 48;

// GIO turns away calls and property reads that this description does not list. Activate is the one
// method in it, which is why the method handler need not look at the name it is given.
constexpr const char* item_interface = R"xml(<node><interface name="org.kde.StatusNotifierItem">
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
</interface></node>)xml";

/// A tray takes the bytes of a pixel in the order alpha, red, green, blue.
GVariant* icon_pixmaps()
{
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    // Without an icon the array stays empty but keeps its type, so the property can still be read.
    if (const auto icon = brand_icon(icon_pixels)) {
        constexpr std::size_t channels = 4;
        const std::span bytes(gdk_pixbuf_get_pixels(icon.get()), gdk_pixbuf_get_byte_length(icon.get()));
        // With four bytes to a pixel the rows have no padding between them, so 48 by 48 pixels are
        // one run of 48 * 48 * 4 = 9216 bytes.
        for (std::size_t at = 0; at + channels <= bytes.size(); at += channels) {
            const auto pixel = bytes.subspan(at, channels);
            // Moves the last byte to the front: red 10, green 20, blue 30, alpha 255 becomes 255,
            // 10, 20, 30. This happens in the pixbuf's own memory, so the pixels must not be in
            // use elsewhere.
            std::ranges::rotate(pixel, pixel.end() - 1);
        }
        // The array copies the bytes, so the pixbuf may go at the end of this block.
        g_variant_builder_add(&pixmaps, "(ii@ay)", icon_pixels, icon_pixels,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
    }
    return g_variant_builder_end(&pixmaps);
}

Result<OwnedVariant> call_watcher(GDBusConnection* bus, const char* interface, const char* method, GVariant* arguments)
{
    ErrorSlot error;
    // With auto-start off, a missing watcher is an error at once instead of a service that the bus
    // tries to start. The call takes over the floating arguments.
    OwnedVariant reply(g_dbus_connection_call_sync(bus, watcher_name, watcher_path, interface, method, arguments,
                                                   nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, watcher_time_limit_ms,
                                                   nullptr, error.out()));
    if (!reply) {
        return ErrorInfo(ErrorCode::unsupported, error.message());
    }
    return reply;
}

/// The watcher only keeps the list of icons; it takes a host to draw them.
Result<void> require_host(GDBusConnection* bus)
{
    const auto reply = TRY(call_watcher(bus, "org.freedesktop.DBus.Properties", "Get",
                                        g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered")));
    // The property comes back as a variant inside a tuple. Comparing the whole reply checks its
    // type too, so a value that is not a boolean counts as no host.
    const OwnedVariant yes(g_variant_ref_sink(g_variant_new_parsed("(<true>,)")));
    if (!g_variant_equal(reply.get(), yes.get())) {
        return ErrorInfo(ErrorCode::unsupported, "the desktop has no tray");
    }
    return {};
}

// The menu takes its own reference to the item, so a caller may drop the returned one once it has
// connected a signal.
Ref<DbusmenuMenuitem> add_menu_item(DbusmenuMenuitem* menu, const std::string& label)
{
    Ref<DbusmenuMenuitem> item(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, label.c_str());
    dbusmenu_menuitem_child_append(menu, item.get());
    return item;
}

} // namespace

Result<std::unique_ptr<Tray>> Tray::create(Actions actions, TrayTexts texts)
{
    ErrorSlot error;
    Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) {
        return ErrorInfo(ErrorCode::unsupported, error.message());
    }
    // Asked before anything is exported, so a desktop without a host sees no trace of the item.
    TRY(require_host(bus.get()));
    auto tray = std::make_unique<Tray>(std::move(bus), std::move(actions), std::move(texts));
    // Comes after the constructor, since the item must be there to read once the watcher knows its
    // name. If this fails, the destructor gives up the name and the item again.
    TRY(call_watcher(tray->bus_.get(), watcher_name, "RegisterStatusNotifierItem",
                     g_variant_new("(s)", tray->bus_name_.c_str())));
    return tray;
}

// The name holds the process id, as in org.kde.StatusNotifierItem-4711-1, so launchers running
// side by side do not clash. Requesting it reads bus_ and bus_name_, which therefore have to be
// declared before name_id_.
Tray::Tray(Ref<GDBusConnection> bus, Actions actions, TrayTexts texts)
    : bus_(std::move(bus)),
      actions_(std::move(actions)),
      texts_(std::move(texts)),
      bus_name_(fmt::format("org.kde.StatusNotifierItem-{}-1", os::own_pid())),
      name_id_(g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                            nullptr, nullptr, nullptr))
{
    export_menu();
    export_item();
}

Tray::~Tray()
{
    // A tray takes the icon away when its name leaves the bus.
    g_bus_unown_name(name_id_);
    // The handlers hold a bare pointer to this tray, so the registration must not outlive it.
    g_dbus_connection_unregister_object(bus_.get(), item_id_);
}

// Builds the whole table anew for each read, icon included, and takes one value out of it. The
// caller owns the reference it gets. The names and types here have to match item_interface,
// because a name missing from the table gives null.
GVariant* Tray::property(const char* name) const
{
    const std::string title(product_name);
    const OwnedVariant properties(g_variant_ref_sink(g_variant_new_parsed(
        "{'Category': <'ApplicationStatus'>, 'Id': <'q7-tray'>, 'Title': <%s>, 'Status': <'Active'>,"
        " 'IconPixmap': %v, 'ToolTip': <('', @a(iiay) [], %s, '')>, 'ItemIsMenu': <false>, 'Menu': <%o>}",
        title.c_str(), icon_pixmaps(), texts_.tooltip.c_str(), menu_path)));
    return g_variant_lookup_value(properties.get(), name, nullptr);
}

void Tray::export_item()
{
    static constexpr GDBusInterfaceVTable handlers{
        .method_call =
            [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
               GDBusMethodInvocation* activate, gpointer tray) {
                // The two coordinates that Activate brings are not used. The caller still gets an
                // empty reply, as the method promises no result.
                static_cast<Tray*>(tray)->on_show();
                g_dbus_method_invocation_return_value(activate, nullptr);
            },
        .get_property = [](GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                           gpointer tray) { return static_cast<const Tray*>(tray)->property(name); },
        .set_property = nullptr,
        .padding = {},
    };
    const Handle<GDBusNodeInfo, g_dbus_node_info_unref> node(g_dbus_node_info_new_for_xml(item_interface, nullptr));
    item_id_ =
        g_dbus_connection_register_object(bus_.get(), item_path, *node->interfaces, &handlers, this, nullptr, nullptr);
}

void Tray::export_menu()
{
    const Ref<DbusmenuMenuitem> root(dbusmenu_menuitem_new());
    signals_.connect<&Tray::on_show>(add_menu_item(root.get(), texts_.show).get(),
                                     DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, this);
    signals_.connect<&Tray::on_quit>(add_menu_item(root.get(), texts_.quit).get(),
                                     DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, this);
    // The same path as in the item's Menu property, by which the desktop finds the menu.
    menu_.reset(dbusmenu_server_new(menu_path));
    dbusmenu_server_set_root(menu_.get(), root.get());
}

void Tray::on_show(guint /*timestamp*/)
{
    // Posted rather than called, because the action may destroy the tray while its bus call or
    // menu signal is still being handled.
    post(actions_.show);
}

void Tray::on_quit(guint /*timestamp*/)
{
    post(actions_.quit);
}

} // namespace q7::shell
