#pragma once

namespace q7::app {

class Commands;

/// The wardrobe, profile and textures of a KVN ID, kept by the service.
void register_q7id_skin_commands(Commands& commands);

} // namespace q7::app
