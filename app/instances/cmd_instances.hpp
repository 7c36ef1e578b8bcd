#pragma once

namespace q7::app {

class Commands;

/// The library: instances, what they share, their folders and their logs.
void register_instance_commands(Commands& commands);

} // namespace q7::app
