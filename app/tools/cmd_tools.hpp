#pragma once

namespace q7::app {

class Commands;

void register_tool_commands(Commands& commands);

} // namespace q7::app
