// The launcher, with a few more commands that reach its tray and dialogs without a game or an import.

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "app/features.hpp"
#include "app/window/pickers.hpp"
#include "shell/launcher.hpp"

int main(int argc, char** argv)
{
    using namespace q7::app;
    Commands commands = all_commands();
    commands.sync(
        "test_hide_to_tray", +[](AppState& app) { app.desktop().hide_to_tray(app.settings().current().language); });
    commands.async("test_pick_png", +[](AppState& app) { return pick_png(app.desktop()); });
    return q7::shell::run_launcher({argv, argv + argc}, commands);
}
