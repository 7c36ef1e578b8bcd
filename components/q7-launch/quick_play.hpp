#pragma once

#include <string>
#include <variant>

namespace q7::launch {

struct Singleplayer {
    /// The name of the world's folder in "saves".
    std::string world;
};

struct Multiplayer {
    /// As the player typed it.
    std::string address;
};

/// Where the game goes straight after its start.
using QuickPlay = std::variant<Singleplayer, Multiplayer>;

} // namespace q7::launch
