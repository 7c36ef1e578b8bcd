#pragma once

// A catalog file that lands in a folder of the player's never takes the place of a file that is there.

#include "q7-base/error.hpp"

#include <string>
#include <string_view>

namespace q7::app {

/// `name`, while the folder holds no file of that name or one with the catalog file's bytes; else the next free name,
/// so that the file there is kept. So is one that cannot be read, for nothing shows that it is the catalog's.
std::string free_download_name(const fs::path& folder, const std::string& name, std::string_view md5);

} // namespace q7::app
