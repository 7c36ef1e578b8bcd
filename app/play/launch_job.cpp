/*
 * Carries one press of Play through its stages: install, identify the player, prepare, run,
 * record, check for a crash. Each stage fills in what the next one reads, and a failed `TRY` ends
 * the job there. The account is looked up before the job exists, so a refusal goes straight to the
 * caller. A crash ends the job as an error, while lesser matters travel in `notes`.
 */
#include "app/play/launch_job.hpp"

#include "app/accounts/accounts.hpp"
#include "app/accounts/player.hpp"
#include "app/core/app_state.hpp"
#include "app/play/crash_check.hpp"
#include "app/play/game_run.hpp"
#include "app/play/preparation.hpp"
#include "app/report/reports.hpp"
#include "app/skins/game_skins.hpp"
#include "q7-launch/command.hpp"
#include "q7-model/slug.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {

namespace {

/// One press of Play.
struct Play {
    std::string instance;
    auth::Entry account;
    std::optional<launch::QuickPlay> quick_play;
};

// Concerns worlds alone: another kind of quick play that the version does not support gives no
// note.
bool world_was_not_opened(const Play& play, const meta::VersionJson& version)
{
    return play.quick_play && std::holds_alternative<launch::Singleplayer>(*play.quick_play) &&
           !launch::supports_quick_play(version, *play.quick_play);
}

Result<Notes> run_launch(AppState& app, const Job& job, const Play& play)
{
    Notes notes;
    auto request = TRY(install_for_launch(app, play.instance, job.progress));
    const auto player = TRY(identify_player(app, play.account, job, notes));
    // The identity and the quick play must be in the request before `prepare_launch` reads it.
    request.identity = player.identity;
    request.quick_play = play.quick_play;
    auto prepared = TRY(prepare_launch(app, request, job.progress));
    prepared.start.launcher_lines = player.launcher_lines;
    auto skin_server = dress_game(app, job, player, prepared.start, prepared.version.main_class.value_or(""), notes);

    const auto run = TRY(run_game(app, job, request.instance.id, prepared.start));
    if (skin_server) {
        skin_server->stop();
    }
    // Recorded before the crash check, so that a game that crashed still counts its play time.
    TRY(record_play(app, run));
    if (const auto crash = check_for_crash(app, run)) {
        // Queued before the return, which turns the crash into the job's failure.
        queue_game_crash_report(app, run.instance, *crash);
        return game_crashed(app, run, *crash);
    }

    if (world_was_not_opened(play, prepared.version)) {
        notes.emplace_back("noQuickPlay");
    }
    return notes;
}

} // namespace

Result<JobId> start_launch_job(AppState& app, const std::string& id, std::optional<launch::QuickPlay> quick_play)
{
    // The slug names the instance for the account and the job, while `Play` keeps the id as it was
    // given.
    auto account = TRY(account_for_launch(app, slugify(id)));
    JobSpec spec{
        .kind = TaskKind::launch,
        .instance = slugify(id),
        .title = app.instances().name_or_id(id),
        .afterwards = [&app] { reshow_window_if_idle(app); },
    };
    Play play{id, std::move(account), std::move(quick_play)};
    return app.jobs().spawn_task(std::move(spec),
                                 [&app, play = std::move(play)](const Job& job) { return run_launch(app, job, play); });
}

} // namespace q7::app
