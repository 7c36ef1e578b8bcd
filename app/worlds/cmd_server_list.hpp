/*
 * Declares how the server list commands join the command table.
 */
#pragma once

namespace q7::app {

class Commands;

void register_server_list_commands(Commands& commands);

} // namespace q7::app
