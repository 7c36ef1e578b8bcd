/*
 * Runs the launcher's windows, dialogs, splash and tray icon from one GLib main loop. `run` builds
 * the web context, the bridge and the first window, then blocks in the loop; once that ends, it
 * closes what is left. Calls from other threads don't touch the windows directly: they post work
 * to the GTK thread, and those that need an answer wait on a future with a time limit. The main
 * window is made unseen and shown by `reveal`, and going to the tray destroys it, so posted work
 * checks that it exists. Once `closed_` is set, no new main or tool window opens.
 */
#include "shell/gtk_desktop.hpp"

#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/environment.hpp"
#include "shell/glib/main_thread.hpp"
#include "shell/web/web_processes.hpp"

#include <future>
#include <memory>

namespace q7::shell {
namespace {

/// The safety net for a page that never starts to load.
constexpr auto reveal_time_limit = 12s;
/// Within the time that any quit may take, with the rest of the end.
constexpr auto web_process_time_limit = 1500ms;
/// For an answer from the GTK thread, which is busy only for moments.
constexpr auto window_answer_time_limit = 10s;

/// Runs `work` on the GTK thread and waits for its answer; none when the thread does not answer in time.
template <class T>
std::optional<T> ask_main_thread(std::function<T()> work)
{
    // Shared with the posted work, because the waiting caller may give up first; a late answer
    // then goes into a promise that nobody reads.
    auto answer = std::make_shared<std::promise<T>>();
    auto future = answer->get_future();
    post([answer, work = std::move(work)] { answer->set_value(work()); });
    // Not to be called on the GTK thread, which would wait here for work that only it can run.
    if (future.wait_for(window_answer_time_limit) != std::future_status::ready) {
        // The work is not withdrawn, so it may still take effect after the caller has been told
        // that there was no answer.
        return std::nullopt;
    }
    return future.get();
}

} // namespace

// The dialogs look up their parent window at each use, since the main window comes and goes with
// the tray.
GtkDesktop::GtkDesktop()
    : loop_(g_main_loop_new(nullptr, FALSE)),
      dialogs_([this] { return main_window_ ? main_window_->web().window() : nullptr; })
{
}

void GtkDesktop::keep_splash(Splash splash)
{
    splash_.emplace(std::move(splash));
}

void GtkDesktop::run(Launcher launcher)
{
    launcher_ = std::move(launcher);
    web_context_ = make_web_context(launcher_.folders);
    open_bridge(web_context_.get(), launcher_.dispatch);
    if (os::env_flag("Q7_TEST_AUTOMATION")) {
        allow_automation();
    }
    open_main_window();
    // Does nothing if the page has started by then, as `reveal` passes over a window that was
    // already shown.
    post_after(reveal_time_limit, [this] { reveal(); });

    g_main_loop_run(loop_.get());

    close_everything();
    // The loop no longer runs to send the buffered display requests, so without this the closed
    // windows could stay on the screen during the rest of the shutdown.
    gdk_display_flush(gdk_display_get_default());
}

void GtkDesktop::show_main_window()
{
    post([this] {
        if (main_window_) {
            present_main_window();
        } else {
            open_main_window();
        }
    });
}

void GtkDesktop::quit_for_uninstaller()
{
    log::line("[q7] bộ gỡ cài đặt yêu cầu đóng launcher");
    post([this] {
        // A second request must not replace `quit_thread_`: assigning to a running `jthread` joins
        // it, which would block the GTK thread.
        if (closed_) {
            return;
        }
        close_everything();
        // The wait has a thread of its own so that the loop keeps turning meanwhile; `quit` then
        // posts back to it.
        quit_thread_ = spawn_thread("q7-quit", [this](const std::stop_token& stop) {
            const auto start = Clock::now();
            const auto left = end_web_processes(web_process_time_limit, stop);
            log::line("[q7] WebView2 đã thoát sau {} ms (còn {}) — thoát", elapsed_since(start).count(), left);
            quit();
        });
    });
}

void GtkDesktop::emit(std::string_view event, std::string json)
{
    // The event name is copied because the caller's view may be gone when this runs. With no main
    // window, as in the tray, the event is dropped.
    post([this, event = std::string(event), json = std::move(json)] {
        if (main_window_) {
            main_window_->web().emit(event, json);
        }
    });
}

void GtkDesktop::reveal_main_window()
{
    post([this] { reveal(); });
}

void GtkDesktop::control_main_window(app::WindowAction action)
{
    post([this, action] {
        if (main_window_) {
            main_window_->perform(action);
        }
    });
}

void GtkDesktop::hide_to_tray(std::string_view language_setting)
{
    post([this, language = std::string(language_setting)] { enter_background(language); });
}

void GtkDesktop::return_from_tray()
{
    post([this] { open_main_window(); });
}

bool GtkDesktop::focus_window(std::string_view label)
{
    // False means either that no window has this label or that the GTK thread did not answer in
    // time.
    return ask_main_thread<bool>([this, label = std::string(label)] {
               const auto found = tool_windows_.find(label);
               if (found == tool_windows_.end()) {
                   return false;
               }
               found->second->present();
               return true;
           })
        .value_or(false);
}

Result<void> GtkDesktop::open_tool_window(const app::ToolWindow& window)
{
    // Two layers of failure: the outer optional is empty on a timeout, while the inner result
    // carries the refusal of a closing launcher.
    auto made = ask_main_thread<Result<void>>([this, window]() -> Result<void> {
        if (closed_) {
            return ErrorInfo(ErrorCode::other, "the launcher is closing");
        }
        // One window per label: asking again brings the existing one forward and counts as
        // success.
        if (const auto found = tool_windows_.find(window.label); found != tool_windows_.end()) {
            found->second->present();
            return {};
        }
        tool_windows_.emplace(window.label,
                              std::make_unique<ToolWindow>(web_context_.get(), window, [this, label = window.label] {
                                  // Not from inside the window's own signal.
                                  post([this, label] { close_tool_window(label); });
                              }));
        return {};
    });
    return made.value_or(ErrorInfo(ErrorCode::other, "channel closed"));
}

std::optional<fs::path> GtkDesktop::show_file_dialog(const app::FileFilter& filter)
{
    return dialogs_.ask(filter);
}

std::optional<fs::path> GtkDesktop::show_folder_dialog()
{
    // Asking without a filter is what makes this a choice of folder and not of file.
    return dialogs_.ask(std::nullopt);
}

std::optional<app::WindowPicture> GtkDesktop::snapshot_main_window()
{
    using Answer = std::promise<std::optional<app::WindowPicture>>;
    auto answer = std::make_shared<Answer>();
    auto future = answer->get_future();
    post([this, answer]() mutable {
        if (!main_window_) {
            answer->set_value(std::nullopt);
            return;
        }
        // Captures nothing, so that it converts to a C callback; the promise travels through
        // `data` as a heap-allocated `shared_ptr`, which `held` frees on every path.
        const auto taken = [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Answer>> held(static_cast<std::shared_ptr<Answer>*>(data));
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (!surface) {
                (*held)->set_value(std::nullopt);
                return;
            }
            // Negative sizes become 0 before the cast; -1 would otherwise turn into 4294967295.
            app::WindowPicture picture{
                .width = static_cast<std::uint32_t>(std::max(cairo_image_surface_get_width(surface), 0)),
                .height = static_cast<std::uint32_t>(std::max(cairo_image_surface_get_height(surface), 0)),
            };
            // Cairo hands over the PNG in pieces, which are joined in order.
            const auto append = [](void* out, const unsigned char* bytes, unsigned int size) {
                static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(bytes), size);
                return CAIRO_STATUS_SUCCESS;
            };
            const bool written =
                cairo_surface_write_to_png_stream(surface, append, &picture.png) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
            (*held)->set_value(written ? std::optional(std::move(picture)) : std::nullopt);
        };
        webkit_web_view_get_snapshot(main_window_->web().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, taken,
                                     new std::shared_ptr<Answer>(std::move(answer)));
    });
    // The limit covers both the wait for the GTK thread and the snapshot itself.
    if (future.wait_for(5s) != std::future_status::ready) {
        return std::nullopt;
    }
    return future.get();
}

void GtkDesktop::quit()
{
    // Posted, so that a quit asked for before `run` has entered the loop is not lost:
    // `g_main_loop_quit` has no effect on a loop that starts later.
    post([this] { g_main_loop_quit(loop_.get()); });
}

void GtkDesktop::restart()
{
    // Set before the loop is told to end, so that the flag is in place when `run` returns.
    restart_requested_ = true;
    quit();
}

void GtkDesktop::open_main_window()
{
    if (main_window_ || closed_) {
        return;
    }
    const auto on_page_started = [this] {
        log::line("[q7] trang bắt đầu nạp sau {} ms — hiện cửa sổ chính", elapsed_since(launcher_.started).count());
        reveal();
    };
    // The new window reports only its own changes, so the state of the previous one must not
    // linger.
    maximized_ = false;
    main_window_.emplace(
        web_context_.get(), launcher_.theme_is_light() ? light_palette : dark_palette,
        MainWindow::Listener{
            .on_page_started = on_page_started,
            .on_close_requested =
                [this] {
                    // The main window is not destroyed here, inside its own callback; `run` does
                    // that after the loop has ended.
                    close_tool_windows();
                    quit();
                },
            .on_maximized = [this](bool maximized) { maximized_ = maximized; },
            .on_file_drop = [this](const auto& drop) { emit(app::file_drop_event.name, json::compact(drop)); },
        });
}

/// The tray icon goes only here, when there is a window to take its place.
void GtkDesktop::present_main_window()
{
    // The window comes up before the splash and the tray icon go, so the launcher is never without
    // a visible sign.
    main_window_->present();
    splash_.reset();
    tray_.reset();
    in_background_ = false;
}

void GtkDesktop::reveal()
{
    // Both the page's start and the time limit lead here; the later one must not bring the window
    // forward again.
    if (main_window_ && !main_window_->was_shown()) {
        present_main_window();
    }
}

void GtkDesktop::enter_background(const std::string& language_setting)
{
    if (!main_window_) {
        return;
    }
    // A tray may still be there if the launcher is hidden again before its reopened window was
    // revealed; it is then reused.
    if (!tray_) {
        auto tray = Tray::create({.show = [this] { show_main_window(); }, .quit = [this] { quit(); }},
                                 tray_texts(language_setting));
        // The tray comes before the window is given up, since without an icon the user would have
        // no way back.
        if (!log::if_failed(tray, "the window stays open, for lack of a tray")) {
            return;
        }
        tray_ = std::move(*tray);
    }
    in_background_ = true;
    splash_.reset();
    main_window_.reset();
}

void GtkDesktop::close_tool_window(const std::string& label)
{
    // The count keeps the notice to one per window: a close posted earlier may find its window
    // already gone.
    if (tool_windows_.erase(label) > 0) {
        launcher_.on_tool_window_gone(label);
    }
}

void GtkDesktop::close_tool_windows()
{
    while (!tool_windows_.empty()) {
        close_tool_window(tool_windows_.begin()->first);
    }
}

void GtkDesktop::close_everything()
{
    // Set first, so that nothing can open a window during or after the closing. After an
    // uninstaller's request this function runs twice, there and at the end of `run`, so its steps
    // must bear repetition.
    closed_ = true;
    close_tool_windows();
    // Before the main window goes, as the dialogs take their parent from it.
    dialogs_.close();
    splash_.reset();
    main_window_.reset();
    tray_.reset();
}

void GtkDesktop::allow_automation()
{
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    signals_.connect<&GtkDesktop::on_automation_started>(web_context_.get(), "automation-started", this);
}

void GtkDesktop::on_automation_started(WebKitAutomationSession* session)
{
    const Handle<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_automation_session_set_application_info(session, info.get());
    // The signal belongs to the session, so it can be connected only once a session has started.
    signals_.connect<&GtkDesktop::view_for_automation>(session, "create-web-view", this);
}

/// WebDriver asks for a new window when its session begins; it gets the one that a player would see.
WebKitWebView* GtkDesktop::view_for_automation()
{
    return main_window_ ? main_window_->web().view() : nullptr;
}

} // namespace q7::shell
