#pragma once

namespace q7::app {

class Commands;

/// Searching the plugin catalogs for a local server, and adding and removing its plugins.
void register_plugin_commands(Commands& commands);

} // namespace q7::app
