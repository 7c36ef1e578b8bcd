/*
 * Offers installing, playing and stopping a game as commands. Playing answers with the id of a
 * launch job, while a request to stop goes straight to the `RunningGames` kept in the app state.
 */
#include "app/play/cmd_play.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/play/install_job.hpp"
#include "app/play/launch_job.hpp"
#include "app/play/running_games.hpp"

namespace q7::app {

namespace {

Result<JobId> play(AppState& app, const std::string& id)
{
    return start_launch_job(app, id);
}

Result<void> stop_game(AppState& app, std::string_view id)
{
    return app.part<RunningGames>().request_stop(id);
}

} // namespace

void register_play_commands(Commands& commands)
{
    commands.sync("install_instance", start_install_job, {"id"});
    commands.sync("play", play, {"id"});
    commands.sync("stop_game", stop_game, {"id"});
}

} // namespace q7::app
