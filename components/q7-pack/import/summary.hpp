#pragma once

#include "q7-pack/import/scan.hpp"

#include <span>

namespace q7::pack {

/// The jars in the game folder's `mods`, switched on or off, by name. Fails only when it is stopped.
Result<std::vector<ModFile>> read_mod_files(const fs::path& game_dir, const std::stop_token& stop);

/// Fills in what the choice's game folder holds, and the verdict on each of its `mods`.
void summarize_game_dir(ImportChoice& choice, std::span<const ModFile> mods);

} // namespace q7::pack
