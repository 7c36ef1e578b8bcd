#pragma once

#include "q7-model/instance.hpp"

namespace q7::app {

/// Every mod id that the jars of the instance declare, recorded or put there by the player.
std::vector<std::string> instance_mod_ids(const fs::path& game_dir, const Instance& instance);

} // namespace q7::app
