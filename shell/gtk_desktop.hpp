#pragma once

#include "app/core/desktop.hpp"
#include "q7-base/time.hpp"
#include "shell/tray.hpp"
#include "shell/web/bridge.hpp"
#include "shell/web/web_context.hpp"
#include "shell/windows/file_dialogs.hpp"
#include "shell/windows/main_window.hpp"
#include "shell/windows/splash.hpp"
#include "shell/windows/tool_window.hpp"

#include <atomic>
#include <thread>

namespace q7::shell {

/// The launcher's presence on the desktop: first the splash, then the main window, and the tray icon in its place
/// while a game runs. All that is not an override or says otherwise belongs to the GTK thread.
class GtkDesktop final : public app::Desktop {
public:
    /// What the windows need of the loaded launcher.
    struct Launcher {
        Clock::time_point started;
        WebFolders folders;
        Dispatch dispatch;
        std::function<bool()> theme_is_light;
        /// A tool window has been destroyed.
        std::function<void(std::string_view label)> on_tool_window_gone;
    };

    GtkDesktop();

    /// Keeps the splash, already on the screen, until the main window is revealed.
    void keep_splash(Splash splash);

    /// Opens the main window and runs the event loop until `quit`. No window or dialog is left afterwards.
    void run(Launcher launcher);

    /// Brings the main window to the front, from the tray too. Any thread.
    void show_main_window();

    /// Closes all windows unasked, and quits once the web processes have let go of their files. Any thread.
    void quit_for_uninstaller();

    void emit(std::string_view event, std::string json) override;
    void reveal_main_window() override;
    void control_main_window(app::WindowAction action) override;
    [[nodiscard]] bool main_window_is_maximized() const override { return maximized_; }
    void hide_to_tray(std::string_view language_setting) override;
    void return_from_tray() override;
    [[nodiscard]] bool in_background() const override { return in_background_; }
    [[nodiscard]] bool focus_window(std::string_view label) override;
    [[nodiscard]] Result<void> open_tool_window(const app::ToolWindow& window) override;
    [[nodiscard]] std::optional<fs::path> show_file_dialog(const app::FileFilter& filter) override;
    [[nodiscard]] std::optional<app::WindowPicture> snapshot_main_window() override;
    [[nodiscard]] std::optional<fs::path> show_folder_dialog() override;
    void quit() override;
    void restart() override;
    /// Whether the launcher is to start again once it has quit. Any thread.
    [[nodiscard]] bool restart_requested() const { return restart_requested_; }

private:
    void open_main_window();
    void present_main_window();
    void reveal();
    void enter_background(const std::string& language_setting);
    void close_everything();
    void close_tool_window(const std::string& label);
    void close_tool_windows();
    void allow_automation();
    void on_automation_started(WebKitAutomationSession* session);
    WebKitWebView* view_for_automation();

    Handle<GMainLoop, g_main_loop_unref> loop_;
    Launcher launcher_;
    Ref<WebKitWebContext> web_context_;
    std::optional<Splash> splash_;
    std::optional<MainWindow> main_window_;
    std::unique_ptr<Tray> tray_;
    std::map<std::string, std::unique_ptr<ToolWindow>, std::less<>> tool_windows_;
    FileDialogs dialogs_;
    bool closed_ = false;
    std::atomic<bool> maximized_ = false;
    std::atomic<bool> in_background_ = false;
    std::atomic<bool> restart_requested_ = false;
    std::jthread quit_thread_;
    Signals signals_;
};

} // namespace q7::shell
