/*
 * Checks that `desktop_proxy_for` follows GNOME's proxy settings, using GLib's memory backend. The
 * fixture selects the backend and resolver through environment variables, and `set` writes one key
 * and delivers the change. The single test moves from manual proxies to SOCKS and then to none,
 * each stage building on the values left by the one before.
 */
#include "q7-os/desktop_proxy.hpp"
#include "tests/support/files.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

namespace q7::os {
namespace {

/// The desktop's proxy settings in GLib's own settings backend for tests, which lives in this process alone.
class DesktopProxy : public testing::Test {
protected:
    // `g_settings_set_value` takes over a floating `value`, so callers pass a fresh variant and
    // free nothing.
    static void set(const char* schema, const char* key, GVariant* value)
    {
        const std::unique_ptr<GSettings, decltype(&g_object_unref)> settings(g_settings_new(schema), g_object_unref);
        g_settings_set_value(settings.get(), key, value);
        g_settings_sync();
        // The resolver hears of a change through the main context.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // Members are built before the test body runs, so the variables are in place by its first
    // settings call.
    test::ScopedEnv backend{"GSETTINGS_BACKEND", "memory"};
    test::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
    test::ScopedEnv resolver{"GIO_USE_PROXY_RESOLVER", "gnome"};
};

TEST_F(DesktopProxy, FollowsTheDesktopsSettingsAndItsExceptions)
{
    const char* ignored[] = {"localhost", "*.internal"};
    set("org.gnome.system.proxy", "ignore-hosts", g_variant_new_strv(ignored, 2));
    set("org.gnome.system.proxy.http", "host", g_variant_new_string("proxy.example"));
    set("org.gnome.system.proxy.http", "port", g_variant_new_int32(3128));
    set("org.gnome.system.proxy.https", "host", g_variant_new_string("secure.example"));
    set("org.gnome.system.proxy.https", "port", g_variant_new_int32(3129));
    set("org.gnome.system.proxy", "mode", g_variant_new_string("manual"));

    EXPECT_EQ(desktop_proxy_for("http://example.org/a"), "http://proxy.example:3128");
    // The scheme of the result is that of the proxy itself, so a proxy for https addresses is
    // still reached over http.
    EXPECT_EQ(desktop_proxy_for("https://example.org/a"), "http://secure.example:3129");
    EXPECT_EQ(desktop_proxy_for("https://files.internal/a"), std::nullopt);
    // The exception names only the host, so it holds for port 8080 too.
    EXPECT_EQ(desktop_proxy_for("http://localhost:8080/"), std::nullopt);

    set("org.gnome.system.proxy.socks", "host", g_variant_new_string("socks.example"));
    set("org.gnome.system.proxy.socks", "port", g_variant_new_int32(1080));
    set("org.gnome.system.proxy.http", "host", g_variant_new_string(""));
    // With the HTTP host emptied, SOCKS is used instead. In curl's notation, "socks5h" leaves
    // resolving the host name to the proxy.
    EXPECT_EQ(desktop_proxy_for("http://example.org/a"), "socks5h://socks.example:1080");

    set("org.gnome.system.proxy", "mode", g_variant_new_string("none"));
    // The proxy hosts are still set here; the mode alone switches them off.
    EXPECT_EQ(desktop_proxy_for("https://example.org/a"), std::nullopt);
}

} // namespace
} // namespace q7::os
