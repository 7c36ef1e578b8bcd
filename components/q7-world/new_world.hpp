#pragma once

#include "q7-base/error.hpp"
#include "q7-world/world_info.hpp"

#include <cstdint>
#include <optional>

namespace q7::world {

/// A world of normal difficulty, never hardcore, that the game generates when it first opens it.
struct NewWorldSpec {
    std::string name;
    std::string version;
    std::int64_t seed = 0;
    std::int32_t data_version = 0; ///< From `world_data_version`.
    GameMode game_mode = GameMode::survival;
    bool allow_commands = false;
};

/// Writes the world in the layout of its game version, and gives the name of its folder.
Result<std::string> create_world(const fs::path& game_dir, const NewWorldSpec& spec);

/// The number by which a game version marks its worlds, from its client jar or else from a table; 0 when unknown.
std::int32_t world_data_version(std::string_view version, const fs::path& client_jar);

/// A seed as the game reads it: a number is itself, any other text its Java hash code, and a blank one none.
std::optional<std::int64_t> seed_from_text(std::string_view typed);

} // namespace q7::world
