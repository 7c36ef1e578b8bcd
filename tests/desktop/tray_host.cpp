// Stands in for a desktop's tray. Prints "ready", then "added <bus name>" and "removed <bus name>" for each icon.

#include <gio/gio.h>

#include <iostream>

namespace {

constexpr const char* watcher_interface = R"(<node><interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
</interface></node>)";

// GLib calls this when the icon's bus name loses its owner, or soon after the watch starts if it
// had none.
void on_item_gone(GDBusConnection* /*bus*/, const char* name, gpointer watch)
{
    std::cout << "removed " << name << '\n';
    // Ending the watch keeps a name that returns from being reported twice, and has GLib release
    // the id with the g_free given at the start.
    g_bus_unwatch_name(*static_cast<guint*>(watch));
}

void on_register(GDBusConnection* bus, const char* /*sender*/, const char* /*path*/, const char* /*interface*/,
                 const char* /*method*/, GVariant* arguments, GDBusMethodInvocation* call, gpointer /*data*/)
{
    const char* name = nullptr;
    // The & borrows the string from the arguments, so it must not be freed here.
    g_variant_get(arguments, "(&s)", &name);
    std::cout << "added " << name << '\n';
    // The id is known only when the watch call returns, but the callback needs it later, so it
    // lives on the heap.
    auto* watch = g_new(guint, 1);
    *watch =
        g_bus_watch_name_on_connection(bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, on_item_gone, watch, g_free);
    g_dbus_method_invocation_return_value(call, nullptr);
}

} // namespace

int main()
{
    // Each line must leave at once, as whoever reads the pipe waits for it while the main loop
    // runs on.
    std::cout << std::unitbuf;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const GDBusInterfaceVTable handlers{.method_call = on_register,
                                        .get_property = [](auto...) { return g_variant_new_boolean(TRUE); }};
    const GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(watcher_interface, nullptr);
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", *node->interfaces, &handlers, nullptr, nullptr,
                                      nullptr);
    // The name is asked for after the object is registered, so a client that sees the name finds
    // something to call.
    g_bus_own_name_on_connection(
        bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, [](auto...) { std::cout << "ready\n"; },
        nullptr, nullptr, nullptr);
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
