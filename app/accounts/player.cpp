/*
 * Settles who a launch plays as. A guest is answered at once from the stored entry; for a KVN ID,
 * a background task asks for the session while the launch waits for a limited time. The two share
 * one `Call`, and without a session the launch goes on offline.
 */
#include "app/accounts/player.hpp"

#include "app/accounts/accounts.hpp"
#include "app/core/app_state.hpp"
#include "q7-auth/manager.hpp"
#include "q7-base/threads.hpp"
#include "q7-launch/game_process.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

/// Only the waiting ends with `patience`. The call goes on, so that a refresh token that it is given is still saved.
Result<auth::LaunchSession> await_game_session(AppState& app, auth::Uid uid, Duration patience)
{
    // Shared by pointer, because the task may outlive the wait. `outcome` starts as the timeout
    // error, which is what the caller gets when no answer has come.
    struct Call {
        Guarded<Result<auth::LaunchSession>> outcome{ErrorInfo(ErrorCode::offline, "timed out")};
        Wakeup ended;
    };
    const auto call = std::make_shared<Call>();
    app.run_in_background("game-session", [&app, uid, call] {
        auto session = account_manager(app).game_session(uid);
        *call->outcome.lock() = std::move(session);
        // Comes after the outcome is stored, so that a woken waiter does not read the initial
        // timeout.
        call->ended.notify();
    });
    call->ended.wait_until(app.quitting(), deadline_in(patience));
    return call->outcome.copy();
}

} // namespace

Result<Player> identify_player(AppState& app, const auth::Entry& account, const Job& job, Notes& notes,
                               Duration patience)
{
    Player offline{.identity = account.player_identity()};
    if (!account.q7id_uid()) {
        return offline;
    }
    const auto session = await_game_session(app, *account.uid, patience);
    // Checked before the session, so a stop wins even over one that came in time.
    if (job.stop.stop_requested()) {
        return ErrorInfo::stopped();
    }
    if (session) {
        return Player{{account.kind, session->name, auth::dashed_uuid(session->uuid)}, *session};
    }

    const bool signed_out = session.error().reason() == "signedOut";
    launch::say_launcher_line(
        job.progress, offline.launcher_lines,
        fmt::format("KVN ID {} ({}) — playing offline as {}; online skins are unavailable this time",
                    signed_out ? "signed out" : "unreachable", session.error().message, account.nick));
    notes.emplace_back(signed_out ? "q7idSignedOut" : "q7idOffline");
    app.emit(note_event, notes.back());
    // The list may now show the account as signed out, so the window is told to load it again.
    if (signed_out) {
        app.emit(accounts_event);
    }
    return offline;
}

} // namespace q7::app
