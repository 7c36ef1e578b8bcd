#pragma once

#include "q7-base/error.hpp"
#include "shell/glib/signals.hpp"
#include "shell/tray_texts.hpp"

#include <gio/gio.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>

namespace q7::shell {

/// The launcher's icon in the desktop's tray, for as long as it lives: a StatusNotifierItem on the session bus.
class Tray {
public:
    /// They run on the GTK thread and may destroy the tray.
    struct Actions {
        std::function<void()> show;
        std::function<void()> quit;
    };

    /// Fails when no tray would show the icon.
    static Result<std::unique_ptr<Tray>> create(Actions actions, TrayTexts texts);

    Tray(Ref<GDBusConnection> bus, Actions actions, TrayTexts texts);
    ~Tray();

private:
    [[nodiscard]] GVariant* property(const char* name) const;
    void export_item();
    void export_menu();
    void on_show(guint timestamp = 0);
    void on_quit(guint timestamp);

    Ref<GDBusConnection> bus_;
    Actions actions_;
    TrayTexts texts_;
    std::string bus_name_;
    guint name_id_ = 0;
    guint item_id_ = 0;
    Ref<DbusmenuServer> menu_;
    Signals signals_;
};

} // namespace q7::shell
