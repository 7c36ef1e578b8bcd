/*
 * Judges a finished game run: did it crash, and why. `check_for_crash` gathers the run's crash
 * files, tries the rules on them, and then either saves a record as the instance's last crash or
 * removes the one that was there. `game_crashed` turns such a record into an error with details.
 */
#include "app/play/crash_check.hpp"

#include "app/core/app_state.hpp"
#include "app/diag/crash_rules.hpp"
#include "q7-base/log.hpp"
#include "q7-diag/crash_files.hpp"
#include "q7-diag/matching.hpp"
#include "q7-diag/similar.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {

namespace {

diag::LastCrash crash_record(const GameRun& run, const diag::CrashFiles& files)
{
    return {
        .at = now(),
        .exit_code = run.exit.code,
        .log_file = run.log_file,
        .crash_report = files.crash_report,
        .hs_err = files.hs_err,
    };
}

} // namespace

std::optional<diag::LastCrash> check_for_crash(AppState& app, const GameRun& run)
{
    // Loaded before the record is replaced or removed below, since its time goes into the search
    // for crash files.
    const auto earlier = diag::load_last_crash(app.paths(), run.instance);
    const auto files = diag::find_crash_files(app.paths().game_dir(run.instance), run.log_file, run.started,
                                              earlier ? std::optional(earlier->at) : std::nullopt);
    // A game that the player stopped is diagnosed as any other: a hung game's log may say why it hung. Only a
    // stopped game that nothing explains has no crash to show.
    const bool crashed = files.crashed(run.exit.code);
    auto crash = crash_record(run, files);
    crash.diagnosis = diag::match_crash_rules(builtin_crash_rules(app), files.sources, crashed);
    // A matching rule is enough to keep the crash, whatever the exit code. Without one, the
    // earlier record is removed too, so that an old crash is not taken for the result of this run.
    if (!crash.diagnosis && (!crashed || run.stopped_by_player)) {
        diag::remove_last_crash(app.paths(), run.instance);
        return std::nullopt;
    }
    if (!crash.diagnosis) {
        crash.similar = diag::find_local_similar(crash.diagnosis, crash_rules(app).get(), files.sources);
    }
    // A failed save is only logged, and the caller still gets the crash.
    log::if_failed(diag::save_last_crash(app.paths(), run.instance, crash), "last crash not saved");
    return crash;
}

ErrorInfo game_crashed(AppState& app, const GameRun& run, const diag::LastCrash& crash)
{
    auto error = ErrorInfo(ErrorCode::process, "the game closed with an error")
                     .with_detail("reason", "gameCrashed")
                     .with_detail("exit_code", diag::exit_code_text(crash.exit_code))
                     .with_detail("log", run.log_file);
    if (crash.diagnosis) {
        return error.with_detail("diagnosis", crash.diagnosis->explain).with_detail("rule", crash.diagnosis->rule_id);
    }
    // The bisect hint needs at least two mod jars, as a single one cannot be split into halves,
    // and it is given only when no rule explained the crash.
    return store::count_mod_jars(app.instances(), run.instance) > 1 ? error.with_detail("bisect", "auto") : error;
}

} // namespace q7::app
