/*
 * Builds the list of saved worlds by reading each entry of the saves folder into a record. The
 * level file decides whether an entry counts as a world: its tags give most fields, while the icon
 * and the folder's total size come from disk. Failures in optional parts leave a field empty or at
 * a default, so one damaged detail doesn't hide a world. The stop token reaches only the size
 * count, the part that walks the whole tree.
 */
#include "q7-world/world_info.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/units.hpp"
#include "q7-world/nbt.hpp"
#include "q7-world/saves.hpp"

#include <algorithm>

namespace q7::world {
namespace {

constexpr std::uint64_t max_icon_bytes = (256 * KiB) - 1;

// A folder that cannot be listed counts as empty, so callers need no error path.
std::vector<os::DirEntry> readable_entries(const fs::path& dir)
{
    return os::list_dir(dir).value_or(std::vector<os::DirEntry>());
}

// After a stop request no further subfolder is entered, so the sum is then only partial.
std::uint64_t world_folder_size(const fs::path& dir, const std::stop_token& stop)
{
    std::uint64_t size = 0;
    for (const auto& entry : readable_entries(dir)) {
        if (entry.info.is_file()) {
            size += entry.info.size;
        } else if (entry.info.is_dir() && !stop.stop_requested()) {
            size += world_folder_size(entry.path, stop);
        }
    }
    return size;
}

/// Each generation of the game keeps it in another place.
std::optional<std::int64_t> world_seed(const fs::path& world, const NbtTag& data)
{
    return data["WorldGenSettings"]["seed"]
        .integer()
        .or_else([&] { return data["RandomSeed"].integer(); })
        .or_else([&] {
            // Reached only when both tags are absent, which spares other worlds a second file
            // read.
            return read_nbt_file(world / world_gen_settings_file).value_or(NbtTag())["data"]["seed"].integer();
        });
}

GameMode game_mode_of(const NbtTag& game_type)
{
    const auto number = game_type.integer().value_or(0);
    // Numbers outside 1 to 3 become survival: 3 gives spectator, while 4 or -1 falls back.
    return number > 0 && number <= std::to_underlying(GameMode::spectator) ? static_cast<GameMode>(number)
                                                                           : GameMode::survival;
}

Result<WorldInfo> read_world_info(const fs::path& world, const std::stop_token& stop)
{
    const auto root = TRY(read_nbt_file(world / level_file));
    const auto& data = root["Data"];
    if (!data.exists()) {
        return ErrorInfo(ErrorCode::parse, "level.dat has no Data").with_detail("path", world / level_file);
    }
    const auto icon = os::read_file_capped(world / "icon.png", max_icon_bytes);
    return WorldInfo{
        .dir = world.filename(),
        .name = data["LevelName"].text().value_or(""),
        .seed = world_seed(world, data).transform([](std::int64_t seed) { return std::to_string(seed); }),
        .version = data["Version"]["Name"].text(),
        .game_mode = game_mode_of(data["GameType"]),
        .hardcore = (data["hardcore"].exists() ? data : data["difficulty_settings"])["hardcore"].flag(),
        .cheats = data["allowCommands"].flag(),
        .last_played = data["LastPlayed"].integer(),
        .size_bytes = world_folder_size(world, stop),
        .icon = icon ? std::optional(png_data_url(*icon)) : std::nullopt,
    };
}

} // namespace

WorldList list_worlds_in(const fs::path& game_dir, const std::stop_token& stop)
{
    WorldList list;
    for (const auto& entry : readable_entries(saves_dir(game_dir))) {
        if (auto world = read_world_info(entry.path, stop)) {
            // An entry without a level file, such as a stray file, is skipped without being
            // counted as broken.
            list.worlds.push_back(std::move(*world));
        } else if (os::path_exists(entry.path / level_file)) {
            ++list.broken;
        }
    }
    // An empty time compares less than any value, so worlds without one come last.
    std::ranges::stable_sort(list.worlds, std::greater(), &WorldInfo::last_played);
    return list;
}

} // namespace q7::world
