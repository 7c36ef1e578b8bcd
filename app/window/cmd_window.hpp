#pragma once

namespace q7::app {

class Commands;

/// What the front end's own title bar does to the main window.
void register_window_commands(Commands& commands);

} // namespace q7::app
