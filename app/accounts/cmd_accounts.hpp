#pragma once

namespace q7::app {

class AppState;
class Commands;

void register_account_commands(Commands& commands);

/// Tries the active KVN ID once, so that a refused sign-in shows soon after the window opens.
void spawn_startup_account_check(AppState& app);

} // namespace q7::app
