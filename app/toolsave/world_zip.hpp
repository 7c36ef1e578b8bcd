#pragma once

// The two saved files that are more than bytes in a folder: a world, which arrives as a ZIP and becomes a new world of
// the instance, and a mod, which must really be one before it may go into `mods`.

#include "q7-archive/zip_reader.hpp"

namespace q7::app {

/// Unpacks the world whose `level.dat` lies at the archive's root or in one folder at its top, and gives its new folder
/// in `saves`. Every limit and every name is checked before anything is written; a failure leaves nothing behind, and
/// an existing world is never written into. Links in the archive become plain files.
Result<fs::path> import_world_zip(const fs::path& game_dir, std::string_view file_name, archive::ZipReader& zip,
                                  const std::stop_token& stop = {});
Result<fs::path> import_world_zip_bytes(const fs::path& game_dir, std::string_view file_name, std::string bytes);
Result<fs::path> import_world_zip_file(const fs::path& game_dir, std::string_view file_name, const fs::path& zip,
                                       const std::stop_token& stop = {});

/// A ZIP with a loader's descriptor in it.
Result<void> check_mod_jar(std::string_view bytes);
Result<void> check_mod_jar_file(const fs::path& jar);

} // namespace q7::app
