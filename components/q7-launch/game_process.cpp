/*
 * Starts the game with piped output and follows it on three threads: one for each pipe, which
 * masks secrets and copies lines to the log and the listener, and one that looks for the game's
 * windows. The output and window threads both try to publish the start milestone, and the first to
 * do so wins. What they share lives in one heap object, so their pointers stay valid when the
 * GameProcess is moved. The exit is recorded from outside, and that also stops the window thread.
 */
#include "q7-launch/game_process.hpp"

#include "q7-base/guarded.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-model/product.hpp"
#include "q7-os/file.hpp"
#include "q7-os/tree.hpp"
#include "q7-os/windows.hpp"

#include <fmt/core.h>

#include <array>

namespace q7::launch {

namespace {

// Searched for anywhere in a line, so a time or logger name in front of it does no harm.
constexpr std::string_view game_is_up_line = "Sound engine started";
constexpr Duration window_scan_interval = 250ms;
/// Quick enough to move the first window before anybody notices it.
constexpr Duration eager_window_scan_interval = 50ms;
// Both edges must be at or below this for a window to count as hidden. It lies short of the
// position that windows are moved to, so one already there is not moved again on each scan.
constexpr int out_of_sight = -2000;
constexpr os::WindowPosition offscreen_position{-3000, -3000};

constexpr std::string_view masked = "<token>";

/// Logs get shared when a player asks for help, so the session's token stays out of them.
std::string without_secrets(std::string text, const std::vector<std::string>& secrets)
{
    for (const auto& secret : secrets) {
        if (!secret.empty()) {
            text = text::replace_all(text, secret, masked);
        }
    }
    return text;
}

// Masks in two ways: the argument after "--accessToken" or "--session" by its position, then each
// known secret wherever it stands. The token after such a switch is thus masked even if the list
// of secrets is empty.
std::string log_header(const GameStart& start)
{
    const auto& command = start.command;
    std::string header = "# " + command.program.native();
    std::string_view previous;
    for (const std::string_view arg : command.args) {
        header += ' ';
        header += previous == "--accessToken" || previous == "--session" ? masked : arg;
        previous = arg;
    }
    return text::to_valid_utf8(without_secrets(std::move(header), start.secrets)) + '\n';
}

void move_offscreen(os::ForeignWindows& desktop, os::WindowId window)
{
    const auto position = desktop.position(window);
    // A window at (-3000, 0) is moved again, as its top edge is still in range. One whose position
    // can't be read is left alone.
    if (position && (position->left > out_of_sight || position->top > out_of_sight)) {
        desktop.move(window, offscreen_position);
    }
}

} // namespace

// The threads hold a pointer to this object, so it must stay where it was built. Members are
// destroyed in reverse order: the threads stand last and are joined before the child, the log and
// the options go.
struct GameProcess::State {
    struct Pump {
        // Lets drain_output wait with a deadline, which a join can't do. It stands before the
        // thread so that it outlives it.
        Wakeup ended;
        std::jthread thread;
    };

    State(os::Child started, os::File log_file, const GameStart& start, SpawnOptions spawn_options)
        : child(std::move(started)),
          log(std::move(log_file)),
          log_path(start.log_file),
          run_dir(start.run_dir),
          secrets(start.secrets),
          options(std::move(spawn_options))
    {
        child.detach();
        // The threads start in the constructor's body, when all the members they use exist.
        start_pump(pumps[0], child.take_stdout(), LogStream::out);
        start_pump(pumps[1], child.take_stderr(), LogStream::err);
        window_watcher = spawn_thread("q7-game-windows", [this](std::stop_token stop) { watch_game_windows(stop); });
    }

    void start_pump(Pump& pump, os::Stream pipe, LogStream stream)
    {
        pump.thread =
            spawn_thread("q7-game-output", [this, &pump, pipe = std::move(pipe), stream](std::stop_token stop) mutable {
                pump_game_output(pipe, stream, {.stop = std::move(stop)});
                pump.ended.notify();
            });
    }

    void pump_game_output(os::Stream& pipe, LogStream stream, const os::Wait& wait)
    {
        const std::string_view prefix = stream == LogStream::err ? "[err] " : "";
        // A failed read becomes an empty value and ends the loop just as the end of the output
        // does.
        while (const auto bytes = pipe.read_line(wait).value_or(std::nullopt)) {
            // Masked before anything else sees it, so the log file and the listener get the same
            // text.
            auto line = without_secrets(text::to_valid_utf8(text::trim_end(*bytes, "\r")), secrets);
            // A full disk must not hold the game up.
            (void)log.lock()->write(fmt::format("{}{}\n", prefix, line));
            if (line.contains(game_is_up_line)) {
                publish(StartMilestone::Kind::log);
            }
            // Gives the line away, so it must come after the write and the search.
            options.progress.log(stream, std::move(line));
        }
    }

    void watch_game_windows(const std::stop_token& stop)
    {
        os::ForeignWindows desktop;
        std::optional<Clock::time_point> first_seen;
        // Without offscreen the loop ends at the first milestone from either source. With it the
        // loop runs until stopped, since new windows can open at any time.
        while (options.offscreen || !milestone.copy()) {
            for (const auto window : desktop.of_process(child.pid())) {
                // Kept from the first window on, so a splash screen that gives way to the main
                // window doesn't restart the count. With 20 s to settle and a window first seen at
                // 5 s, the milestone comes at the first scan from 25 s on that finds a window.
                first_seen = first_seen.value_or(Clock::now());
                if (options.offscreen) {
                    move_offscreen(desktop, window);
                }
                if (elapsed_since(*first_seen) >= options.window_settles_after) {
                    publish(StartMilestone::Kind::window);
                }
            }
            if (!sleep_for(stop,
                           options.offscreen && !first_seen ? eager_window_scan_interval : window_scan_interval)) {
                return;
            }
        }
    }

    void publish(StartMilestone::Kind kind)
    {
        // The lock is held from the test to the end of the write, so two threads can't both find
        // the milestone empty.
        if (const auto first = milestone.lock(); !first->has_value()) {
            *first = StartMilestone{kind, elapsed_since(started_at)};
        }
    }

    os::Child child;
    Guarded<os::File> log;
    fs::path log_path;
    fs::path run_dir;
    std::vector<std::string> secrets;
    SpawnOptions options;
    // Set once the child has been spawned; the milestone and the time played both count from here.
    Clock::time_point started_at = Clock::now();
    Guarded<std::optional<StartMilestone>> milestone;
    // Has no lock, unlike the milestone, because the threads of this object don't touch it.
    std::optional<GameExit> exit;
    std::array<Pump, 2> pumps;
    std::jthread window_watcher;
};

GameProcess::GameProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, because the unique_ptr must be able to destroy it.
GameProcess::GameProcess(GameProcess&&) noexcept = default;
GameProcess::~GameProcess() = default;

os::Pid GameProcess::pid() const
{
    return state_->child.pid();
}

os::Child& GameProcess::child()
{
    return state_->child;
}

const fs::path& GameProcess::log_file() const
{
    return state_->log_path;
}

const fs::path& GameProcess::run_dir() const
{
    return state_->run_dir;
}

std::optional<StartMilestone> GameProcess::milestone() const
{
    return state_->milestone.copy();
}

const std::optional<GameExit>& GameProcess::exit() const
{
    return state_->exit;
}

GameExit GameProcess::record_exit(int code, bool killed)
{
    // The first call decides, and later ones get its result whatever they pass. Time is rounded
    // down: 61.9 s played counts as 61.
    if (!state_->exit) {
        state_->window_watcher.request_stop();
        state_->exit = {code, std::chrono::floor<std::chrono::seconds>(elapsed_since(state_->started_at)), killed};
    }
    return *state_->exit;
}

void GameProcess::drain_output(const os::Wait& wait)
{
    for (auto& pump : state_->pumps) {
        if (pump.thread.joinable()) {
            // Both pipes share one deadline, so the limit covers them together.
            pump.ended.wait_until(wait.stop, wait.deadline);
            // Assigning an empty thread asks the old one to stop and joins it. A second drain then
            // finds nothing to join.
            pump.thread = {};
        }
    }
}

void say_launcher_line(const ProgressReporter& progress, std::vector<std::string>& lines, std::string line)
{
    progress.notice(line, LogStream::err);
    lines.push_back(std::move(line));
}

Result<GameProcess> spawn_game_process(const GameStart& start, const SpawnOptions& options)
{
    // Covers each early return below, from a log that can't be created to a Java that doesn't
    // start.
    ScopeExit discard_run_dir([&] { (void)os::remove_tree(start.run_dir); });
    auto log = TRY(os::File::create(start.log_file));
    (void)log.write(log_header(start));
    for (const auto& line : start.launcher_lines) {
        (void)log.write(fmt::format("[{}] {}\n", product_name, line));
    }
    auto child = os::Child::spawn(os::with_java_locale(start.command), {.output = os::Output::pipes});
    if (!child) {
        return ErrorInfo(ErrorCode::process, "can't start Java: " + child.error().message)
            .with_detail("program", start.command.program)
            .with_detail("cwd", start.command.dir);
    }
    // The running game needs the folder from here on, so it must no longer be removed on return.
    discard_run_dir.dismiss();
    return GameProcess(std::make_unique<GameProcess::State>(std::move(*child), std::move(log), start, options));
}

} // namespace q7::launch
