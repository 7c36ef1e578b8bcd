#pragma once

namespace q7::app {

class Commands;

/// What can be played: game versions, loader versions, and the check before a game starts.
void register_version_commands(Commands& commands);

} // namespace q7::app
