#pragma once

namespace q7::app {

class AppState;
class Commands;

void register_server_commands(Commands& commands);
/// At the launcher's end: no server outlives it.
void stop_all_servers(AppState& app);

} // namespace q7::app
