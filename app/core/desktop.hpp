#pragma once

#include "q7-base/error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q7::app {

inline constexpr std::string_view main_window_label = "main";

/// What the front end's own title bar can ask of the main window.
enum class WindowAction { minimize, toggle_maximize, close, start_drag };

/// The files that a dialog offers. Extensions have no dot and match in any letter case.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

/// A window of its own for one of the catalog's web tools.
struct ToolWindow {
    /// The window's identity: one window per label.
    std::string label;
    std::string title;
    /// The launcher's tool page for a framed tool, else the tool's own page.
    std::string url;
    bool framed = false;
    bool light = false;
};

/// A picture of a window, as PNG bytes, with its size in pixels.
struct WindowPicture {
    std::string png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// What the launcher needs of the desktop that it runs on; shell/ implements it.
///
/// Every member may be called from any thread. Requests that return nothing are queued and carried out in the order
/// of the calls; they are dropped when the window they concern is gone.
class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    virtual ~Desktop() = default;

    /// Raises `event`, with the JSON text `json` as its payload, in every open page of the launcher's own.
    virtual void emit(std::string_view event, std::string json) = 0;

    /// Shows the main window if it has never been shown, and closes the splash. A window that the player has
    /// minimised since is left alone.
    virtual void reveal_main_window() = 0;

    virtual void control_main_window(WindowAction action) = 0;
    [[nodiscard]] virtual bool main_window_is_maximized() const = 0;

    /// Trades the main window for a tray icon, which frees the web view's memory for the game. Nothing changes on a
    /// desktop without a tray. The tray speaks the language that the setting names, as the page does.
    virtual void hide_to_tray(std::string_view language_setting) = 0;

    /// Undoes `hide_to_tray`, even one that is still queued. Does nothing while the window is open.
    virtual void return_from_tray() = 0;

    /// True while the launcher lives in the tray, where no page hears its events.
    [[nodiscard]] virtual bool in_background() const = 0;

    /// These wait until the player has chosen. Nothing: the dialog was cancelled, or the launcher is quitting.
    /// Features call `pick_file` and `pick_folder` of "app/window/pickers.hpp", which tests can answer.
    [[nodiscard]] virtual std::optional<std::filesystem::path> show_file_dialog(const FileFilter& filter) = 0;
    [[nodiscard]] virtual std::optional<std::filesystem::path> show_folder_dialog() = 0;

    /// Restores and focuses the window of that label; false when there is none.
    virtual bool focus_window(std::string_view /*label*/) { return false; }
    /// Makes the window and starts to load its page. The shell reports its label when the window is destroyed, which
    /// closing the main window does too.
    virtual Result<void> open_tool_window(const ToolWindow& /*window*/)
    {
        return ErrorInfo(ErrorCode::unsupported, "no windows here");
    }

    /// The main window's page as the web view draws it; nothing without a window.
    [[nodiscard]] virtual std::optional<WindowPicture> snapshot_main_window() { return std::nullopt; }
    /// Ends the launcher the normal way, with exit code 0. Running games go on.
    virtual void quit() = 0;

    /// Quits, and starts the launcher again once this one has let go of its single-instance guard.
    virtual void restart() = 0;
};

} // namespace q7::app
