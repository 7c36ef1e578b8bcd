/*
 * Hands the front end's window commands on to the desktop held by the application state.
 * Registration also adds the file-drop event to the same table.
 */
#include "app/window/cmd_window.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/window/file_drop.hpp"

namespace q7::app {
namespace {

// The action is a template argument, so each instantiation is a plain function that needs only the
// state, with nothing for the front end to pass.
template <WindowAction action>
void control_window(AppState& app)
{
    app.desktop().control_main_window(action);
}

bool window_is_maximized(AppState& app)
{
    return app.desktop().main_window_is_maximized();
}

} // namespace

void register_window_commands(Commands& commands)
{
    commands.sync("window_minimize", &control_window<WindowAction::minimize>);
    commands.sync("window_toggle_maximize", &control_window<WindowAction::toggle_maximize>);
    commands.sync("window_close", &control_window<WindowAction::close>);
    commands.sync("window_start_drag", &control_window<WindowAction::start_drag>);
    commands.sync("window_is_maximized", window_is_maximized);
    commands.event(file_drop_event);
}

} // namespace q7::app
