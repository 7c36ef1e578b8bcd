/*
 * Gives the front end its view of the jobs: two calls that return tasks, and three events whose
 * payload types enter the generated TypeScript.
 */
#include "app/core/cmd_jobs.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/core/progress_forwarder.hpp"

namespace q7::app {
namespace {

std::vector<TaskInfo> list_tasks(AppState& app)
{
    return app.jobs().collect_tasks();
}

std::vector<TaskInfo> take_missed_tasks(AppState& app)
{
    return app.jobs().drain_missed_tasks();
}

} // namespace

void register_job_commands(Commands& commands)
{
    // Both go through the ordered queue, so they are answered in the order called.
    commands.sync("list_tasks", list_tasks);
    commands.sync("take_missed_tasks", take_missed_tasks);
    commands.event(task_event);
    commands.event(progress_event);
    commands.event(log_event);
}

} // namespace q7::app
