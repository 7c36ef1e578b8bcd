#include "app/play/game_services.hpp"

#include "app/core/app_state.hpp"
#include "app/play/running_games.hpp"
#include "app/servers/running_servers.hpp"

namespace q7::app {

GameServices::GameServices(AppState& app)
    : meta(app.paths(), app.http()),
      java(app.paths(), app.http(), {.runtimes_in_use = [&app] { return games_or_servers_running(app); }})
{
}

bool games_or_servers_running(AppState& app)
{
    return !app.part<RunningGames>().empty() || app.part<RunningServers>().any_running();
}

} // namespace q7::app
