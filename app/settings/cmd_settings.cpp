#include "app/settings/cmd_settings.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "app/settings/settings_patch.hpp"

namespace q7::app {
namespace {

Settings get_settings(AppState& app)
{
    return app.settings().current();
}

Result<Settings> set_settings(AppState& app, const SettingsPatch& patch)
{
    return app.settings().change([&](Settings& settings) { return apply_patch(settings, patch); });
}

} // namespace

void register_settings_commands(Commands& commands)
{
    commands.sync("get_settings", get_settings).open_to_tools();
    commands.async("set_settings", set_settings, {"patch"});
}

} // namespace q7::app
