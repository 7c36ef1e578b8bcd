#include "shell/launcher.hpp"

#include "app/accounts/uninstall_cleanup.hpp"
#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/features.hpp"
#include "app/links/link_queue.hpp"
#include "app/startup/identity.hpp"
#include "app/startup/splash_look.hpp"
#include "app/startup/startup.hpp"
#include "app/toolsave/open_tools.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"
#include "q7-perf/gl.hpp"
#include "shell/brand_icon.hpp"
#include "shell/gtk_desktop.hpp"
#include "shell/single_instance.hpp"

#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace q7::shell {
namespace {

using Arguments = std::vector<std::string>;

constexpr std::string_view quit_switch = "--q7-quit";
constexpr std::string_view cleanup_switch = "--q7-uninstall-cleanup";

constexpr int window_icon_pixels = 128;
/// Work that has not ended by then is left behind, so that quitting never hangs; a move of the data folder that has
/// begun is not (`AppState::shut_down`).
constexpr auto shutdown_time_limit = 2s;

/// What the entry point has found out before the launcher proper begins.
struct Start {
    Clock::time_point time;
    Arguments arguments;
    std::optional<fs::path> portable_data;
    std::optional<SingleInstance> instance;
    bool another_launcher_runs = false;
    /// Found at the start: once an update has replaced the file, the running one has no name left.
    std::optional<fs::path> program;
};

bool has_switch(const Arguments& arguments, std::string_view name)
{
    return std::ranges::find(arguments, name) != arguments.end();
}

/// False when a running launcher has got the command line instead. Without a usable lock the launcher still starts.
bool claim_instance(Start& start)
{
    const auto folder = SingleInstance::default_folder();
    if (os::env_flag("Q7_MULTI_INSTANCE")) {
        start.another_launcher_runs = folder && SingleInstance::is_claimed(*folder);
        return true;
    }
    auto claim = folder ? SingleInstance::claim_or_forward(*folder, start.arguments, {}) : folder.error();
    if (!log::if_failed(claim, "starting without the single-instance guard")) {
        return true;
    }
    start.instance = std::move(*claim);
    return start.instance.has_value();
}

bool start_toolkit()
{
    g_set_prgname(std::string(app::executable_name).c_str());
    g_set_application_name(std::string(product_name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        return false;
    }
    if (const auto icon = brand_icon(window_icon_pixels)) {
        gtk_window_set_default_icon(icon.get());
    }
    return true;
}

void quit_on_signals(app::Desktop& desktop)
{
    std::signal(SIGPIPE, SIG_IGN);
    const auto quit = [](gpointer target) -> gboolean {
        static_cast<app::Desktop*>(target)->quit();
        return G_SOURCE_CONTINUE;
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal, quit, &desktop);
    }
}

WebFolders web_folders(const fs::path& home, const std::optional<fs::path>& portable_data)
{
    if (portable_data) {
        return {.home = home, .storage = *portable_data / "webview", .cache = *portable_data / "webview" / "cache"};
    }
    return {.home = home,
            .storage = fs::path(g_get_user_data_dir()) / app::application_id,
            .cache = fs::path(g_get_user_cache_dir()) / app::application_id};
}

void on_second_start(app::AppState& state, GtkDesktop& desktop, const Arguments& arguments)
{
    if (has_switch(arguments, quit_switch)) {
        desktop.quit_for_uninstaller();
    } else {
        desktop.show_main_window();
        app::queue_deep_links(state, arguments);
    }
}

/// Starts the launcher's file again once this process has ended, so that the new one finds the guard, the inspector
/// port and every other thing of ours let go of. The waiting child keeps none of our descriptors but the standard
/// ones, and calls only what is safe after a fork until it becomes the launcher. No shell is involved.
void start_again(const Start& start)
{
    if (!start.program) {
        log::line("[q7] cannot start again: the launcher's own path is unknown");
        return;
    }
    std::string program = start.program->native();
    std::array<char*, 2> argv{program.data(), nullptr};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        log::line("[q7] cannot start again: {}", std::strerror(errno));
        return;
    }
    if (child == 0) {
        ::setsid();
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const timespec pause{0, 20'000'000};
        while (::getppid() == parent) {
            ::nanosleep(&pause, nullptr);
        }
        ::execv(argv[0], argv.data());
        ::_exit(EXIT_FAILURE);
    }
}

/// Until `ending`, later starts are passed to `on_second_start`; from then until the thread ends, they are told to wait
/// and start once this launcher has ended, since its end can take long. The guard itself lasts as long as the process.
std::jthread serve_later_starts(Start& start, app::AppState& state, GtkDesktop& desktop, const std::stop_token& ending)
{
    return spawn_thread("q7-instance", [&start, &state, &desktop, ending](const std::stop_token& stop) {
        if (start.instance) {
            const auto on_start = [&](const Arguments& later) { on_second_start(state, desktop, later); };
            start.instance->serve(on_start, ending, stop);
        }
    });
}

void run_until_quit(Start& start, const app::Commands& commands, app::AppState& state, GtkDesktop& desktop)
{
    desktop.run({
        .started = start.time,
        .folders = web_folders(state.paths().home(), start.portable_data),
        .dispatch = std::bind_front(&app::Commands::invoke, &commands, std::ref(state)),
        .theme_is_light = [&state] { return state.settings().current().theme == "light"; },
        .on_tool_window_gone = [&state](std::string_view label) { app::forget_tool_window(state, label); },
    });
}

int run_application(Start start, const app::Commands& commands)
{
    const auto data_dir = app::resolve_data_dir();
    if (!data_dir) {
        log::line("{} không khởi tạo được thư mục dữ liệu: {}", product_name, data_dir.error().to_string());
        return EXIT_FAILURE;
    }
    // First of all, on a thread of its own: the toolkit, the state and the web view each take a while.
    std::optional<Splash> splash;
    if (!start.another_launcher_runs && !os::env_flag("Q7_NO_SPLASH")) {
        const auto look = app::splash_look(app::read_raw_settings(), *g_get_language_names());
        splash.emplace(look.light ? light_palette : dark_palette, std::string(look.status));
    }
    if (!start_toolkit()) {
        log::line("{} gặp lỗi khi chạy: cannot open the display", product_name);
        return EXIT_FAILURE;
    }

    GtkDesktop desktop;
    if (splash) {
        desktop.keep_splash(std::move(*splash));
    }
    quit_on_signals(desktop);

    app::AppState state(data_dir->path, desktop);
    auto& startup = state.part<app::Startup>();
    startup.started = start.time;
    startup.data_dir_source = data_dir->source;
    startup.portable = start.portable_data.has_value();
    app::queue_deep_links(state, start.arguments);
    app::start_features(state);

    std::stop_source ending;
    const auto later_starts = serve_later_starts(start, state, desktop, ending.get_token());
    run_until_quit(start, commands, state, desktop);
    ending.request_stop();

    app::stop_features(state);
    const bool ended = state.shut_down(deadline_in(shutdown_time_limit));
    if (desktop.restart_requested()) {
        start_again(start);
    }
    if (!ended) {
        log::line("[q7] quitting while some work is still running");
        std::quick_exit(EXIT_SUCCESS);
    }
    return EXIT_SUCCESS;
}

} // namespace

int run_launcher(Arguments arguments, const app::Commands& commands)
{
    if (perf::gl_probe_mode(arguments)) {
        return EXIT_SUCCESS;
    }
    Start start{.time = Clock::now(), .arguments = std::move(arguments)};
    std::ranges::transform(start.arguments, start.arguments.begin(), text::to_valid_utf8);
    if (has_switch(start.arguments, cleanup_switch)) {
        app::uninstall_cleanup();
        return EXIT_SUCCESS;
    }
    if (!claim_instance(start) || has_switch(start.arguments, quit_switch)) {
        return EXIT_SUCCESS;
    }
    if (auto program = os::own_executable()) {
        start.program = std::move(*program);
        start.portable_data = app::setup_portable_mode(start.program->parent_path());
    }
    return run_application(std::move(start), commands);
}

} // namespace q7::shell
