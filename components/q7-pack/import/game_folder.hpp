#pragma once

// The game folder of the vanilla launcher and TLauncher: one folder for each version, and profiles that may give a
// version a game folder of its own.

#include "q7-pack/import/scan.hpp"

namespace q7::pack {

inline constexpr std::string_view game_folder_label = "TLauncher / Minecraft Launcher";

/// "<folder>/<its name>.json", when that is a file.
std::optional<fs::path> version_json_path(const fs::path& version_folder);

/// One choice, not yet summarised, for each version whose game version can be told; those with a loader come first.
Result<FolderScan> scan_game_folder(const fs::path& folder);

} // namespace q7::pack
