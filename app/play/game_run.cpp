/*
 * Spawns a game, keeps the launch job waiting on it, and books the play time afterwards. The
 * instance is listed in `RunningGames` from just after the spawn until the wait is over, and that
 * listing is what lets a stop request reach the job. It is taken out before the exit is collected,
 * and the window returns from the tray when the list is empty.
 */
#include "app/play/game_run.hpp"

#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/play/game_services.hpp"
#include "app/play/running_games.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-base/log.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-java/runtime_folder.hpp"
#include "q7-launch/game_watch.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {

namespace {

void hide_window_while_playing(AppState& app)
{
    const auto settings = app.settings().current();
    if (!os::env_flag("Q7_KEEP_WINDOW_WHILE_PLAYING") && settings.hide_while_playing) {
        app.desktop().hide_to_tray(settings.language);
    }
}

/// Whether it was `stop` that ended the wait, with the game still there.
bool watch_until_stopped(launch::GameProcess& game, const std::stop_token& stop, const std::stop_token& quit)
{
    // The watch takes one token, so both are joined here. A callback on a token that was already
    // stopped runs at once, so an earlier request still counts.
    std::stop_source either;
    const auto interrupt = [&] { either.request_stop(); };
    const std::stop_callback on_stop(stop, interrupt);
    const std::stop_callback on_quit(quit, interrupt);
    // A quit alone gives false; a stop gives true even when a quit came too.
    return !launch::watch_game(game, {.stop = either.get_token()}) && stop.stop_requested();
}

/// Once the game has gone, so that the instance is free while its output is still read.
void leave_running_games(AppState& app, const std::string& instance)
{
    app.part<RunningGames>().remove(instance);
    java::remove_replaced_runtimes(app.part<GameServices>().java);
}

} // namespace

Result<GameRun> run_game(AppState& app, const Job& job, const std::string& instance, const launch::GameStart& start)
{
    GameRun run{.instance = instance, .started = now(), .log_file = start.log_file};
    auto game = TRY(launch::spawn_game_process(start, {job.progress, os::env_flag("Q7_GAME_OFFSCREEN")}));

    auto& games = app.part<RunningGames>();
    const auto stop = games.add(instance);
    // Covers an exception on the way. The normal path dismisses this and does the same by hand, so
    // it runs once.
    ScopeExit leave_table([&] { leave_running_games(app, instance); });
    hide_window_while_playing(app);
    app.jobs().set_task_playing(job.id, run.log_file, game.pid());

    run.stopped_by_player = watch_until_stopped(game, stop, job.stop);
    // A failed close is held back until the instance has left the list, then returned in place of
    // a run.
    std::optional<ErrorInfo> not_stopped;
    if (run.stopped_by_player) {
        if (auto closed = launch::close_game_gracefully(game, {}, job.stop); !closed) {
            not_stopped = std::move(closed).error();
        }
    }
    leave_table.dismiss();
    leave_running_games(app, instance);
    if (not_stopped) {
        return *not_stopped;
    }
    run.exit = TRY(launch::wait_game_exit(game, job.stop));
    return run;
}

Result<void> record_play(AppState& app, const GameRun& run)
{
    const auto instance = TRY(app.instances().update(run.instance, [&](Instance& played) -> Result<void> {
        // Added inside the update, to the record as it stands now: 3600 stored and a count of 120
        // give 3720.
        played.play_seconds += run.exit.played.count();
        played.last_played = now();
        return {};
    }));
    if (!instance.shared.empty()) {
        // The play time is saved by now, so a failed sync is logged and does not fail the job.
        log::if_failed(sync_shared_folders_back(app, instance), "shared folders not synced back");
    }
    return {};
}

void reshow_window_if_idle(AppState& app)
{
    // With two games running, the first to end leaves the window in the tray and the second brings
    // it back.
    if (!app.quitting().stop_requested() && app.part<RunningGames>().empty()) {
        app.desktop().return_from_tray();
    }
}

} // namespace q7::app
