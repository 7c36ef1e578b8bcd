#pragma once

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/features.hpp"
#include "q7-base/guarded.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <atomic>
#include <functional>

namespace q7::app {

/// A desktop with no windows, which keeps the events that it is given.
class FakeDesktop : public Desktop {
public:
    std::atomic<bool> in_tray = false;
    /// Runs as each event is sent, on the sender's thread; set it before anything is sent.
    std::function<void(std::string_view event, const std::string& json)> on_emit;

    /// The payloads of `event` so far, oldest first.
    std::vector<json::Value> events(std::string_view event) const;

    void emit(std::string_view event, std::string json) override;
    void reveal_main_window() override {}
    void control_main_window(WindowAction) override {}
    bool main_window_is_maximized() const override { return false; }
    void hide_to_tray(std::string_view /*language_setting*/) override { in_tray = true; }
    void return_from_tray() override { in_tray = false; }
    bool in_background() const override { return in_tray; }
    std::optional<fs::path> show_file_dialog(const FileFilter&) override { return std::nullopt; }
    std::optional<fs::path> show_folder_dialog() override { return std::nullopt; }
    std::optional<WindowPicture> snapshot_main_window() override { return picture; }
    void quit() override {}
    void restart() override { ++restarts; }

    std::atomic<int> restarts = 0;
    /// What a picture of the main window gives; set it before it is asked for.
    std::optional<WindowPicture> picture;

private:
    Guarded<std::vector<std::pair<std::string, std::string>>> events_;
};

/// The whole back end over an empty data folder, called as a page would call it.
class TestApp : public testing::Test {
protected:
    Reply invoke(Invocation invocation, const Commands& commands = all_commands());
    /// A call from the main window; a rejection comes back as the `ErrorInfo` that it holds.
    Result<json::Value> call(std::string command, const json::Value& args = {});
    /// The job's record, once it has ended.
    TaskInfo finished(JobId id);

    test::TempDir home;
    FakeDesktop desktop;
    AppState app{home.path(), desktop};
};

} // namespace q7::app
