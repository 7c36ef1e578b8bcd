#pragma once

// The `saves` folder of an instance. A world is named by its folder, `dir`.

#include "q7-os/tree.hpp"

namespace q7::world {

inline constexpr std::string_view level_file = "level.dat";

fs::path saves_dir(const fs::path& game_dir);

/// The folder of the world that the front end names; anything but one safe name is `unsafe_path`.
Result<fs::path> world_dir(const fs::path& game_dir, std::string_view dir);

/// Whether an entry belongs in a backup or a copy: the game's lock file does not.
bool is_world_data(const os::TreeEntry& entry);

/// A folder name for a world that is called `wanted`, in characters that every system takes.
std::string plain_world_folder(std::string_view wanted);

/// A world that is being put together. The game and the world list see it only once it is whole, and a failure leaves
/// nothing behind.
class StagedWorld {
public:
    static Result<StagedWorld> create(const fs::path& game_dir);

    /// The world's folder until it is placed.
    fs::path path() const;

    /// Moves it into `saves` as `wanted`, or else "<wanted> (2)" and so on, and gives that name. Replaces nothing.
    Result<std::string> place(const std::string& wanted);

private:
    explicit StagedWorld(os::ScratchDir scratch) : scratch_(std::move(scratch)) {}

    os::ScratchDir scratch_;
};

/// Gives the name of the copy.
Result<std::string> copy_world_dir(const fs::path& game_dir, std::string_view dir, const fs::path& target_game_dir,
                                   const std::stop_token& stop = {});

Result<void> delete_world_dir(const fs::path& game_dir, std::string_view dir, const std::stop_token& stop = {});

} // namespace q7::world
