/*
 * Joins an instance with its status at the time of the call; the flags do not follow later
 * changes.
 */
#include "app/instances/instance_view.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "app/play/running_games.hpp"

namespace q7::app {

InstanceView instance_with_status(AppState& app, Instance instance)
{
    // Both flags are read before the return moves the instance, and its id, away.
    const bool running = app.part<RunningGames>().contains(instance.id);
    const bool busy = app.jobs().instance_is_busy(instance.id);
    return {std::move(instance), running, busy};
}

} // namespace q7::app
