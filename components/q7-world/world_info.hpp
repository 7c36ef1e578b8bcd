#pragma once

#include "q7-base/record.hpp"

#include <stop_token>

namespace q7::world {

/// In the order of the game's own numbers.
enum class GameMode { survival, creative, adventure, spectator };
Q7_ENUM(GameMode, survival, creative, adventure, spectator);

struct WorldInfo {
    std::string dir;
    std::string name;
    std::optional<std::string> seed; ///< As text: the front end's numbers hold only 53 bits.
    std::optional<std::string> version;
    GameMode game_mode = GameMode::survival;
    bool hardcore = false;
    bool cheats = false;
    std::optional<std::int64_t> last_played; ///< Milliseconds since 1970.
    std::uint64_t size_bytes = 0;
    std::optional<std::string> icon; ///< A PNG data URL.
};
Q7_RECORD(WorldInfo, dir, name, seed, version, game_mode, hardcore, cheats, last_played, size_bytes, icon);

struct WorldList {
    /// Last played first.
    std::vector<WorldInfo> worlds;
    /// How many have a `level.dat` that cannot be read.
    std::uint32_t broken = 0;
};

/// Where the newest game versions keep the seed, below a world's folder.
inline constexpr std::string_view world_gen_settings_file = "data/minecraft/world_gen_settings.dat";

WorldList list_worlds_in(const fs::path& game_dir, const std::stop_token& stop = {});

} // namespace q7::world
