/*
 * Reads and changes the launcher's settings on behalf of the interface, and after a change brings
 * the stored crash reports in line with the saved mode.
 */
#include "app/settings/cmd_settings.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "app/report/reports.hpp"
#include "app/settings/settings_patch.hpp"

namespace q7::app {
namespace {

Settings get_settings(AppState& app)
{
    return app.settings().current();
}

Result<Settings> set_settings(AppState& app, const SettingsPatch& patch)
{
    // A refused patch or a failed save returns here, so reports are dropped or woken only for a
    // mode that was really saved.
    auto saved = TRY(app.settings().change([&](Settings& settings) { return apply_patch(settings, patch); }));
    switch (crash_report_mode(saved)) {
    case ReportMode::never:
        drop_all_reports(app);
        break;
    case ReportMode::always:
        app.part<Reports>().wake();
        break;
    case ReportMode::ask:
        break;
    }
    return saved;
}

} // namespace

void register_settings_commands(Commands& commands)
{
    commands.sync("get_settings", get_settings).open_to_tools();
    commands.async("set_settings", set_settings, {"patch"}).writes_data();
}

} // namespace q7::app
