/*
 * Finds the mods that crash an instance by starting its game again and again with different sets
 * of them on. `bisect_start` checks the request and spawns a job; the job snapshots the mods, lets
 * `diag::BisectSearch` choose each set and call `launch_round` for it, restores the snapshot and
 * writes a report, which the status and disable functions read. `Bisects` holds the cancel flag
 * and the latest round of each running job under locks, so that other commands can follow or stop
 * it. The snapshot must be written before the first round and restored whatever the search
 * returned.
 */
#include "app/diag/bisect_job.hpp"

#include "app/accounts/accounts.hpp"
#include "app/accounts/player.hpp"
#include "app/core/app_state.hpp"
#include "app/play/preparation.hpp"
#include "q7-base/log.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-content/folder/entries.hpp"
#include "q7-diag/bisect_search.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-diag/mod_graph.hpp"
#include "q7-launch/game_watch.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"

#include <algorithm>

namespace q7::app {

Bisects::Bisects()
{
    // A value that is not a number gives 5000 ms, the same as the default in `RoundTimes`.
    if (const auto watch = os::env_nonempty("Q7_BISECT_WATCH_MS")) {
        times.after_title = std::chrono::milliseconds(text::to_number<std::int64_t>(*watch).value_or(5000));
    }
}

void Bisects::set_flag(const std::string& id, Flag flag)
{
    flags_.lock()->insert_or_assign(id, std::move(flag));
}

// Only raises the flag. The job polls it, ends by itself and then forgets the entry, so the game
// may still be running when this returns.
bool Bisects::cancel(std::string_view id)
{
    const auto flags = flags_.lock();
    const auto found = flags->find(id);
    if (found == flags->end()) {
        return false;
    }
    *found->second = true;
    return true;
}

void Bisects::set_round(const std::string& id, const diag::RoundInfo& info)
{
    rounds_.lock()->insert_or_assign(id, info);
}

std::optional<diag::RoundInfo> Bisects::round(std::string_view id) const
{
    const auto rounds = rounds_.lock();
    const auto found = rounds->find(id);
    return found == rounds->end() ? std::nullopt : std::optional(found->second);
}

// Compares the pointers, not the values: when a newer start has put its own flag under the same
// id, a late call with the older flag leaves the newer flag and its round alone.
void Bisects::forget(std::string_view id, const Flag& flag)
{
    const auto flags = flags_.lock();
    const auto found = flags->find(id);
    if (found == flags->end() || found->second != flag) {
        return;
    }
    flags->erase(found);
    // Taken while `flags_` is still held. The other methods take one lock each, so this nesting
    // can't deadlock.
    if (const auto rounds = rounds_.lock(); rounds->contains(id)) {
        rounds->erase(rounds->find(id));
    }
}

namespace {

constexpr std::string_view title_line = "Sound engine started";

/// What every round of one bisect shares.
struct RoundLauncher {
    AppState& app;
    const Job& job;
    launch::LaunchRequest request;
    fs::path mods_dir;
    fs::path latest_log;
    // Null until the search has been built, because the search takes the graph over; `run_bisect`
    // sets it before the first round.
    const diag::ModGraph* graph;
    const std::atomic<bool>& cancel;
    RoundTimes times;
};

// A log that can't be read counts as empty, so a round can poll before the game has written one.
// The cut may fall inside a character, which the conversion mends.
std::string tail(const fs::path& path, std::uint64_t limit)
{
    return text::to_valid_utf8(os::read_file_tail(path, limit).value_or(""));
}

bool reached_title(const launch::GameProcess& game, const fs::path& launch_log)
{
    // Only the game's own line counts: a window can stand long before the mods have loaded.
    const auto milestone = game.milestone();
    if (milestone && milestone->kind == launch::StartMilestone::Kind::log) {
        return true;
    }
    // With a window but no log milestone yet, the end of the log decides. Without any milestone
    // the log is not even read.
    return milestone && tail(launch_log, 256 * KiB).contains(title_line);
}

launch::CloseTimes close_times(Duration grace)
{
    // Linux sends the game its signal at once when it has no window yet.
    return {.grace = grace, .window_search = 0s};
}

// Picks the way to end the game by its state: one that has exited only has the rest of its process
// tree killed, a crashed one is stopped without being asked, and one that is up gets `grace` to
// close. It then waits for the exit, since the next round changes the mod files that a running
// game would have open.
Result<void> close_round_game(launch::GameProcess& game, bool crashed, Duration grace, const std::stop_token& quit)
{
    if (game.child().try_wait()) {
        launch::kill_process_tree(game);
    } else if (crashed) {
        launch::stop_game_tree(game);
        launch::kill_process_tree(game);
    } else {
        auto closed = launch::close_game_gracefully(game, close_times(grace), quit);
        if (!closed) {
            // A close that failed must not leave the game running. The error still goes to the
            // caller and ends the round.
            launch::stop_game_tree(game);
            return std::unexpected(std::move(closed.error()));
        }
        launch::kill_process_tree(game);
    }
    TRY(launch::wait_game_exit(game, quit));
    return {};
}

/// Ends early when the launcher quits; the caller then stops the game.
std::optional<std::string> watch_after_title(launch::GameProcess& game, const fs::path& launch_log,
                                             const RoundTimes& times, const std::stop_token& quit)
{
    const auto until = Clock::now() + times.after_title;
    while (Clock::now() < until && !quit.stop_requested()) {
        // An exit during the watch counts as a crash even with code 0, since nothing here has
        // asked the game to close. With the default 5 s and 500 ms the loop looks about ten times.
        if (const auto code = game.child().wait(os::Wait::at_most(times.after_title_poll, quit))) {
            return fmt::format("after-title exit Some({})", *code);
        }
        if (const auto marker = diag::find_crash_marker(tail(launch_log, 128 * KiB))) {
            return "after-title marker: " + *marker;
        }
    }
    return std::nullopt;
}

// Switches the mods to the set `on`, starts the game and polls until it reaches the title, exits,
// logs a crash marker or runs out of time. A cancel or a quit comes back as an error, never as a
// result, so the search can't take it for a verdict on the set.
Result<diag::RoundResult> launch_round(const RoundLauncher& launcher, const diag::NodeSet& on)
{
    TRY(diag::apply_enabled_set(launcher.mods_dir, *launcher.graph, on));
    auto prepared = TRY(prepare_launch(launcher.app, launcher.request, launcher.job.progress));
    // Taken before the game starts, to limit latest.log to what this round wrote. A marker left
    // there by the round before would otherwise be blamed on this set.
    const auto round_start = now();
    auto game =
        TRY(launch::spawn_game_process(prepared.start, {launcher.job.progress, os::env_flag("Q7_GAME_OFFSCREEN")}));
    const auto started = Clock::now();
    const auto& launch_log = prepared.start.log_file;
    const auto& times = launcher.times;
    const auto& quit = launcher.job.stop;

    diag::RoundResult result;
    bool up = false;
    while (!quit.stop_requested()) {
        // Tested before the exit: a game that got to its title and died between two polls goes on
        // to `watch_after_title`, which reports the exit.
        if (reached_title(game, launch_log)) {
            up = true;
            break;
        }
        // Also the pause between two polls. An exit before the title is a crash with or without a
        // marker; the marker only adds to the reason.
        if (game.child().wait(os::Wait::at_most(times.poll, quit))) {
            const auto marker = diag::find_crash_marker(tail(launch_log, 256 * KiB));
            result = {true, marker ? "exit: " + *marker : "exit"};
            break;
        }
        // A crashed game can live on as a process. Without this look such a round would last until
        // the title time, 240 s by default.
        if (const auto marker =
                diag::find_crash_marker(tail(launch_log, 256 * KiB) +
                                        diag::read_tail_written_since(launcher.latest_log, 128 * KiB, round_start))) {
            result = {true, "marker: " + *marker};
            break;
        }
        if (elapsed_since(started) >= times.title) {
            // A game that has a window but never says that its sound is up is still taken as started.
            const auto milestone = game.milestone();
            up = milestone && milestone->kind == launch::StartMilestone::Kind::window;
            result = up ? diag::RoundResult{} : diag::RoundResult{true, "timeout"};
            break;
        }
        // Looked at once per poll, so a cancel takes effect after about a second by default. The
        // game gets the shorter grace, and is stopped whatever came of that.
        if (launcher.cancel) {
            (void)close_round_game(game, false, times.cancel_grace, quit);
            launch::stop_game_tree(game);
            return diag::bisect_cancelled_error();
        }
    }
    if (up) {
        if (auto why = watch_after_title(game, launch_log, times, quit)) {
            result = {true, std::move(why)};
        }
    }
    // A quit ends the loop or the watch without a verdict, while `result` still says that nothing
    // crashed. It must be caught before that result is returned.
    if (quit.stop_requested()) {
        launch::stop_game_tree(game);
        return ErrorInfo::stopped();
    }
    TRY(close_round_game(game, result.crashed, times.close_grace, quit));
    return result;
}

// The JSON form of the outcome is a quoted string; without its quotes it serves as the word in the
// job's notes.
std::string outcome_name(diag::BisectOutcome outcome)
{
    return std::string(text::trim(json::compact(outcome), "\""));
}

Result<Notes> run_bisect(AppState& app, const Job& job, const std::string& id, const auth::Entry& account,
                         const std::atomic<bool>& cancel)
{
    auto request = TRY(install_for_launch(app, id, job.progress));
    // Set on the launch request only; nothing here saves it to the instance.
    request.instance.window = WindowSize{854, 480};
    Notes ignored;
    request.identity = TRY(identify_player(app, account, job, ignored)).identity;

    auto& bisects = app.part<Bisects>();
    const auto& paths = app.paths();
    const auto mods_dir = diag::instance_mods_dir(paths, id);
    // From here on the mods may differ from what the player left, so the steps that return early
    // on failure come before it, and the next such return comes after the restore. If the launcher
    // dies in between, `restore_interrupted_bisects` works from this same snapshot.
    TRY(diag::write_bisect_snapshot(paths, id));

    auto graph = diag::build_mod_graph(diag::list_mod_nodes(mods_dir));
    RoundLauncher launcher{app,     job,    std::move(request), mods_dir, paths.game_dir(id) / "logs" / "latest.log",
                           nullptr, cancel, bisects.times};
    diag::BisectSearch search(
        std::move(graph), [&](const diag::NodeSet& on, const diag::RoundInfo&) { return launch_round(launcher, on); },
        [&](const diag::RoundInfo& info) {
            // Stored before the event goes out, so that a front end that answers the event by
            // asking for the status finds this round.
            bisects.set_round(id, info);
            app.emit(bisect_event, {id, info.round, info.estimate, info.enabled, info.total, info.phase});
        },
        cancel);
    // Must be set before `run()`, whose rounds read the graph through `launch_round`. The callback
    // holds `launcher` by reference and so sees the change.
    launcher.graph = &search.graph();

    auto report = search.run();
    // Done before the report is looked at, so that a failed or cancelled search puts the mods back
    // too.
    auto restored = diag::restore_bisect_snapshot(paths, id);
    if (!report) {
        return std::unexpected(std::move(report.error()));
    }
    // A failed restore ends the job here, before a report is written.
    report->restored_identical = TRY(std::move(restored)).identical;
    diag::write_bisect_report(paths, id, *report);

    // A search of five rounds that blames one mod gives three notes: `bisect:` with the outcome,
    // `culprit:` with the mod's name, or its file when it has none, and `rounds:5`.
    Notes notes{"bisect:" + outcome_name(report->outcome)};
    for (const auto& culprit : report->culprits) {
        notes.push_back("culprit:" + culprit.name.value_or(culprit.file));
    }
    notes.push_back(fmt::format("rounds:{}", report->rounds));
    return notes;
}

// The id becomes part of paths and is the key of the flag and the round, so the commands below
// must all use the same normalized form.
Result<std::string> checked_id(std::string_view id)
{
    return TRY(normalize_rel_path(id)).str();
}

} // namespace

Result<JobId> bisect_start(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(checked_id(raw_id));
    auto account = TRY(account_for_launch(app, id));
    // Zero or one mod is refused, as there is nothing to narrow down; two are enough.
    if (store::count_mod_jars(app.instances(), id) <= 1) {
        return ErrorInfo(ErrorCode::unsupported, "need at least two mods").with_detail("reason", "bisectFewMods");
    }
    // A refused start must leave the running bisect its flag, and the player the last result.
    if (app.jobs().instance_is_busy(id)) {
        return ErrorInfo(ErrorCode::other, "instance is busy").with_detail("reason", "busy");
    }
    TRY(refuse_while_game_folder_in_use(app.paths(), id));
    auto& bisects = app.part<Bisects>();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // Set before the job is spawned. A job that ended at once would otherwise call `forget` first,
    // and the flag would stay behind.
    bisects.set_flag(id, flag);
    JobSpec spec{.kind = TaskKind::bisect, .instance = id, .title = app.instances().name_or_id(id)};
    auto started = app.jobs().spawn_task(std::move(spec),
                                         [&app, &bisects, id, flag, account = std::move(account)](const Job& job) {
                                             // Runs on each way out of the job, errors included.
                                             // The flag is captured by value, which keeps it alive
                                             // as long as the job.
                                             const ScopeExit forget([&] { bisects.forget(id, flag); });
                                             // Forgotten only here, by a start that was accepted.
                                             diag::remove_bisect_report(app.paths(), id);
                                             return run_bisect(app, job, id, account, *flag);
                                         });
    if (!started) {
        // A refused job never runs, so its own `forget` never comes.
        bisects.forget(id, flag);
    }
    return started;
}

Result<diag::BisectStatus> bisect_status(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(checked_id(raw_id));
    // `running` stays empty until the search announces its first round, so a job that was only
    // just accepted does not show there yet.
    return diag::BisectStatus{
        .running = app.part<Bisects>().round(id),
        .report = diag::read_bisect_report(app.paths(), id),
        .mods = store::count_mod_jars(app.instances(), id),
    };
}

Result<void> bisect_cancel(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(checked_id(raw_id));
    if (!app.part<Bisects>().cancel(id)) {
        return ErrorInfo(ErrorCode::not_found, "no search is running").with_detail("instance", id);
    }
    return {};
}

Result<std::vector<std::string>> bisect_disable(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(checked_id(raw_id));
    // Keeps the instance held while its report is read and its files are switched off.
    const auto hold = TRY(app.jobs().hold(id));
    const auto report = diag::read_bisect_report(app.paths(), id);
    if (!report) {
        return ErrorInfo(ErrorCode::not_found, "no search result").with_detail("reason", "noBisect");
    }
    const auto instance = TRY(app.instances().load(id));
    const auto mods_dir = diag::instance_mods_dir(app.paths(), id);
    std::vector<std::string> disabled;
    for (const auto& culprit : report->culprits) {
        const auto rel = TRY(normalize_rel_path(culprit.file)).str();
        const auto file = "mods/" + rel;
        // A mod in the instance's content list, such as `mods/a.jar` for the culprit `a.jar`, is
        // switched off through the store. One that is only in the folder is switched off there
        // directly. One found in neither place is passed over, but still named in the answer.
        if (std::ranges::any_of(instance.content, [&](const auto& entry) { return entry.file.str() == file; })) {
            TRY(content::set_content_enabled(app.instances(), id, file, false));
        } else if (os::name_taken(mods_dir / rel)) {
            TRY(diag::set_mod_file_enabled(mods_dir, rel, false));
        }
        disabled.push_back(culprit.file);
    }
    // Reached only when no culprit failed. An earlier failure returns with the report still there,
    // so the call can be repeated.
    diag::remove_bisect_report(app.paths(), id);
    diag::remove_last_crash(app.paths(), id);
    return disabled;
}

Result<void> bisect_dismiss(AppState& app, std::string_view raw_id)
{
    diag::remove_bisect_report(app.paths(), TRY(checked_id(raw_id)));
    return {};
}

Result<diag::BisectEstimate> bisect_estimate(AppState& app, std::string_view raw_id)
{
    return diag::estimate_bisect(app.paths(), TRY(checked_id(raw_id)));
}

void restore_interrupted_bisects(AppState& app, std::span<const std::string> ids)
{
    for (const auto& id : ids) {
        // A busy instance may be in a bisect right now, and restoring would change the mods under
        // its running game.
        if (!app.jobs().instance_is_busy(id) && diag::has_bisect_state(app.paths(), id)) {
            const auto restored = diag::restore_bisect_snapshot(app.paths(), id);
            if (restored) {
                log::line("[q7] bisect dở của {}: khôi phục {} tệp, giống hệt: {}", id, restored->renamed,
                          restored->identical);
            } else {
                // Logged only, so that one failure does not keep the remaining instances from
                // being restored.
                log::line("[q7] bisect dở của {}: khôi phục lỗi {}", id, restored.error().to_string());
            }
        }
    }
}

} // namespace q7::app
