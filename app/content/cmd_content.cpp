/*
 * Binds the names that the front end calls to the functions behind them, for search, installs,
 * updates, installed files and manual CurseForge downloads. The braces name the arguments in the
 * order of the function's parameters after the app state. Three local wrappers come first: they
 * take the instances out of the app state for functions that work on those alone, and one of them
 * also adds a reason to a failure.
 */
#include "app/content/cmd_content.hpp"

#include "app/content/install_jobs.hpp"
#include "app/content/manual_downloads.hpp"
#include "app/content/projects.hpp"
#include "app/content/rows.hpp"
#include "app/content/search/search.hpp"
#include "app/content/updates.hpp"
#include "app/content/watcher.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "q7-content/folder/entries.hpp"

namespace q7::app {
namespace {

Result<void> remove_content(AppState& app, std::string_view id, std::string_view file)
{
    return content::remove_content(app.instances(), id, file);
}

Result<void> set_content_locked(AppState& app, std::string_view id, std::string_view file, bool locked)
{
    return content::set_content_locked(app.instances(), id, file, locked);
}

Result<void> set_content_enabled(AppState& app, std::string_view id, std::string_view file, bool enabled)
{
    auto switched = content::set_content_enabled(app.instances(), id, file, enabled);
    // A failed switch while a job runs on this instance is put down to a file in use, and the
    // reason tells the front end so. Without such a job the error goes on unchanged, and a switch
    // that worked is returned as it is even if the instance is busy.
    if (!switched && app.jobs().instance_is_busy(id)) {
        return switched.error().with_detail("reason", "fileInUse");
    }
    return switched;
}

} // namespace

void register_content_commands(Commands& commands)
{
    commands.async("search", search, {"req"});
    commands.async("project", modrinth_project_detail, {"id"});
    commands.async("project_versions", project_versions, {"id", "mc", "loader"});
    commands.async("cf_project", cf_project, {"id", "instance"});
    commands.sync("cf_status", cf_status);
    commands.sync("cf_open_page", cf_open_page, {"url"});

    // The three installs check little and start a job, whose id they return, so they need not be
    // async. What goes wrong later is the job's to report.
    commands.sync("install_content", install_content, {"instance", "project", "version", "title"});
    commands.sync("install_hub", install_hub, {"instance", "id", "md5", "title", "withIris"});
    commands.sync("install_merged", install_merged, {"instance", "title", "cf", "mr", "hub", "file", "withIris"});
    commands.async("check_updates", check_updates, {"id"});
    commands.sync("update_content", update_content, {"id", "sha1s", "title"});

    commands.async("content_rows", identify_local_files, {"id"});
    commands.async("remove_content", remove_content, {"id", "file"}).writes_data();
    commands.async("set_content_locked", set_content_locked, {"id", "file", "locked"}).writes_data();
    commands.async("set_content_enabled", set_content_enabled, {"id", "file", "enabled"}).writes_data();
    commands.sync("watch_content", watch_content, {"id"});
    commands.sync("unwatch_content", unwatch_content, {"id"});
    commands.event(content_changed_event);

    commands.sync("cf_manual_list", cf_manual_pending, {"instance"});
    commands.sync("cf_manual_watch", spawn_cf_manual_watch, {"instance"});
    commands.async("cf_manual_scan", cf_manual_scan, {"instance"}).writes_data();
    commands.async("cf_manual_choose", cf_manual_choose, {"instance"}).writes_data();
    commands.sync("cf_manual_dismiss", cf_manual_forget, {"instance"});
    commands.event(cf_manual_event);
}

} // namespace q7::app
