#pragma once

#include <string_view>

namespace q7::app {

class AppState;
class Commands;

void register_tool_commands(Commands& commands);

/// The shell's word that a tool window is gone: its tool and all that it left unfinished are dropped.
void forget_tool_window(AppState& app, std::string_view label);

} // namespace q7::app
