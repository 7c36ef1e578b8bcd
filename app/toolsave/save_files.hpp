#pragma once

// A saved file is put together under a hidden part name beside its place, and renamed to a name that is free. A file
// that is already there is never replaced: when another save takes the name first, the next free one is used.

#include "q7-base/error.hpp"

#include <optional>

namespace q7::app {

/// Gives the path of the new file. Missing folders are created.
Result<fs::path> write_unique_file(const fs::path& folder, std::string_view name, std::string_view bytes,
                                   bool function_style);

/// Moves `source` in under a free name; from another file system it is copied, and then removed.
Result<fs::path> move_unique_file(const fs::path& folder, std::string_view name, const fs::path& source,
                                  bool function_style);
/// Copies `source` in under a free name.
Result<fs::path> copy_unique_file(const fs::path& folder, std::string_view name, const fs::path& source,
                                  bool function_style);

/// "mods/x.jar" for a file in the game folder; none for one outside it.
std::optional<std::string> game_relative_path(const fs::path& file, const fs::path& game_dir);

} // namespace q7::app
