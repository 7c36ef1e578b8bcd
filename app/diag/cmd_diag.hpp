/*
 * Declares the call that registers the crash and bisect commands.
 */
#pragma once

namespace q7::app {

class Commands;

void register_diag_commands(Commands& commands);

} // namespace q7::app
