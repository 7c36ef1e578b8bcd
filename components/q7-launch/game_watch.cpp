/*
 * Follows a game to its end, or brings that end about, and records the exit on the GameProcess. A
 * watched game counts as over only when no leftovers remain in its session, such as a Java crash
 * window and what that opened; a forced stop kills them instead. A graceful close moves from
 * window requests to a terminate signal and then to a kill, with a time limit on each wait.
 */
#include "q7-launch/game_watch.hpp"

#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/process_table.hpp"
#include "q7-os/tree.hpp"
#include "q7-os/windows.hpp"

#include <algorithm>

namespace q7::launch {

namespace {

constexpr Duration leftover_check_interval = 1s;
constexpr Duration close_retry_interval = 500ms;
constexpr Duration output_drain_limit = 5s;

// The game leads its own session, so its pid is also the session's id and finds the others even
// after the game has gone.
std::vector<os::Pid> list_leftovers(os::Pid game)
{
    auto others = os::list_processes();
    std::erase_if(others, [&](const auto& process) { return process.session != game || process.pid == game; });

    std::vector<os::Pid> found;
    const auto take = [&](const os::ProcessInfo& process) {
        // The game itself is not in the list of found ones. If game 10 opened java 11 and a
        // browser 12, and 11 opened 13, then 11 and 13 count but 12 does not.
        const bool counts = process.name == "java" || std::ranges::count(found, process.parent) != 0;
        if (counts) {
            found.push_back(process.pid);
        }
        return counts;
    };
    // A child can be listed before its parent.
    while (std::erase_if(others, take) != 0) {
    }
    return found;
}

bool wait_for_leftovers(os::Pid game, const os::Wait& wait)
{
    const auto count = list_leftovers(game).size();
    if (count == 0) {
        return true;
    }
    log::line("[q7] game đã thoát nhưng còn {} tiến trình con (cửa sổ lỗi/crash của mod) — chờ chúng đóng", count);
    while (wait.check()) {
        sleep_for(wait.stop, leftover_check_interval);
        // Listed anew each time, so a process that a leftover opens meanwhile is waited for too.
        if (list_leftovers(game).empty()) {
            return true;
        }
    }
    return false;
}

bool close_game_windows(os::ForeignWindows& desktop, os::Pid game)
{
    bool asked_any = false;
    for (const auto window : desktop.of_process(game)) {
        const auto asked = desktop.request_close(window);
        if (os::env("Q7_DEBUG_WIN")) {
            log::line("post_close hwnd={} wm_close={:d} err={}", window, asked.has_value(),
                      asked ? "" : asked.error().message);
        }
        asked_any = asked_any || asked;
    }
    return asked_any;
}

/// The exit code of a game that left when asked, or by itself meanwhile.
std::optional<int> ask_to_close(os::Child& game, const CloseTimes& times, const std::stop_token& quit)
{
    os::ForeignWindows desktop;
    const auto search = os::Wait::at_most(times.window_search, quit);
    while (!close_game_windows(desktop, game.pid())) {
        // The window may not be there yet, so this wait is the pause between attempts and also
        // notices a game that leaves by itself. When the search time is up, the empty code leads
        // on to termination.
        const auto code = game.wait(os::Wait::at_most(close_retry_interval, quit));
        if (code || !search.check()) {
            return code;
        }
    }
    return game.wait(os::Wait::at_most(times.grace, quit));
}

int terminate(os::Child& game, const os::Wait& wait)
{
    game.signal(os::Signal::terminate);
    const auto code = game.wait(wait);
    // An empty code means that the time ran out or a stop was asked for, and either leads to the
    // kill.
    return code ? *code : game.kill_and_wait(os::Reach::process);
}

} // namespace

std::optional<GameExit> watch_game(GameProcess& game, const os::Wait& wait)
{
    if (game.exit()) {
        return game.exit();
    }
    const auto code = game.child().wait(wait);
    // The code is held back while leftovers remain. Nothing is recorded then, so the game can be
    // watched again.
    if (!code || !wait_for_leftovers(game.pid(), wait)) {
        return std::nullopt;
    }
    return game.record_exit(*code, false);
}

Result<GameExit> close_game_gracefully(GameProcess& game, const CloseTimes& times, const std::stop_token& quit)
{
    // The game ended by itself, so the exit is not marked as killed even though its leftovers are.
    if (const auto code = game.child().try_wait()) {
        kill_process_tree(game);
        return game.record_exit(*code, false);
    }
    if (const auto code = ask_to_close(game.child(), times, quit)) {
        return game.record_exit(*code, false);
    }
    // A stopped wait gives no code either. Without this test, a stop would go on to terminate the
    // game.
    if (quit.stop_requested()) {
        return ErrorInfo::stopped();
    }
    return game.record_exit(terminate(game.child(), os::Wait::at_most(times.termination, quit)), true);
}

GameExit stop_game_tree(GameProcess& game)
{
    if (game.exit()) {
        return *game.exit();
    }
    // The game goes first, so it can't open another process after the leftovers are listed.
    const int code = game.child().kill_and_wait(os::Reach::process);
    kill_process_tree(game);
    return game.record_exit(code, true);
}

std::size_t kill_process_tree(const GameProcess& game)
{
    return std::ranges::count_if(list_leftovers(game.pid()),
                                 [](os::Pid pid) { return os::signal_process(pid, os::Signal::kill); });
}

Result<GameExit> wait_game_exit(GameProcess& game, const std::stop_token& quit)
{
    const auto exit = watch_game(game, {.stop = quit});
    // A stop leaves the run folder in place, as the game may still be using it.
    if (!exit) {
        return ErrorInfo::stopped();
    }
    game.drain_output(os::Wait::at_most(output_drain_limit, quit));
    // A failure here is only logged, and the caller still gets the exit.
    log::if_failed(os::remove_tree(game.run_dir(), quit), "run folder not removed");
    return *exit;
}

} // namespace q7::launch
