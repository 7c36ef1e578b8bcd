/*
 * Ties the launcher's features together through one table of functions. Each row names how a
 * feature registers its commands and, where it has them, what starts and stops its background
 * work. call_each walks one column of that table for whichever of the three steps is due. The
 * command set is built once and shared, while starting and stopping act on the application state
 * they are given.
 */
#include "app/features.hpp"

#include "app/accounts/cmd_accounts.hpp"
#include "app/catalog/hub_pages.hpp"
#include "app/catalog/models.hpp"
#include "app/catalog/schematics.hpp"
#include "app/content/cmd_content.hpp"
#include "app/core/app_state.hpp"
#include "app/core/cmd_jobs.hpp"
#include "app/core/commands.hpp"
#include "app/datamove/cmd_datamove.hpp"
#include "app/diag/cmd_diag.hpp"
#include "app/diag/crash_rules.hpp"
#include "app/import/cmd_import.hpp"
#include "app/instances/cmd_instances.hpp"
#include "app/instances/cmd_versions.hpp"
#include "app/links/cmd_links.hpp"
#include "app/perf/cmd_perf.hpp"
#include "app/play/cmd_play.hpp"
#include "app/report/cmd_report.hpp"
#include "app/servers/cmd_servers.hpp"
#include "app/servers/server_plugins.hpp"
#include "app/settings/cmd_settings.hpp"
#include "app/shares/share_commands.hpp"
#include "app/skins/cmd_q7skin.hpp"
#include "app/skins/cmd_skin.hpp"
#include "app/startup/startup.hpp"
#include "app/tools/cmd_tools.hpp"
#include "app/toolsave/cmd_toolsave.hpp"
#include "app/updater/updater.hpp"
#include "app/window/cmd_window.hpp"
#include "app/worlds/cmd_server_list.hpp"
#include "app/worlds/cmd_worlds.hpp"

namespace q7::app {
namespace {

// A null member means the feature has nothing to do at that step.
struct Feature {
    void (*register_commands)(Commands&) = nullptr;
    void (*start)(AppState&) = nullptr;
    void (*stop)(AppState&) = nullptr;
};

// The order of the rows is the order of registering, starting and stopping alike. Members left out
// of a row are null, so a feature with a stop but no start has to write nullptr between them, as
// the servers do.
constexpr Feature features[] = {
    // First, so that its panic hook hears of every panic.
    {register_report_commands, start_reports},
    {register_startup_commands, start_startup_tasks},
    {register_window_commands},
    {register_link_commands},
    {register_account_commands, spawn_startup_account_check},
    {register_job_commands},
    {register_instance_commands},
    {register_version_commands},
    {register_perf_commands},
    {register_settings_commands},
    {register_content_commands},
    {register_catalog_commands},
    {register_share_commands},
    {register_schematic_commands},
    {register_model_commands},
    {register_tool_commands},
    {register_import_commands},
    {register_play_commands},
    {register_diag_commands, start_crash_rules_refresh},
    {register_datamove_commands},
    {register_updater_commands, start_updater},
    {register_skin_commands},
    {register_q7id_skin_commands},
    {register_world_commands},
    {register_server_list_commands},
    {register_server_commands, nullptr, stop_all_servers},
    {register_plugin_commands},
    {register_toolsave_commands},
};

// The step is a pointer to a member of Feature, and its argument type settles Target: Commands for
// registering, AppState for starting and stopping. A new step with either argument needs no loop
// of its own.
template <class Target>
void call_each(void (*Feature::*step)(Target&), Target& target)
{
    for (const auto& feature : features) {
        // Without this test, a row such as the window's would call through a null pointer when the
        // features start.
        if (feature.*step) {
            (feature.*step)(target);
        }
    }
}

} // namespace

const Commands& all_commands()
{
    // A local static is initialized at the first call, and the language makes other threads wait
    // until that is done. Later calls return the same object, so references to it stay valid.
    static const Commands all = [] {
        Commands commands;
        call_each(&Feature::register_commands, commands);
        return commands;
    }();
    return all;
}

void start_features(AppState& app)
{
    call_each(&Feature::start, app);
}

void stop_features(AppState& app)
{
    // Before any stop, so that nothing starts behind it: a server's start that came just after the stop of all would
    // run a Java that only the launcher's end kills.
    app.quit();
    // Stops run from the top of the table down, not in reverse of the starts, so a stop must not
    // count on later rows having ended already.
    call_each(&Feature::stop, app);
}

} // namespace q7::app
