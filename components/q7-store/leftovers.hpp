#pragma once

#include "q7-model/paths.hpp"

#include <stop_token>

namespace q7::store {

/// Takes away what a launcher that ended in mid-write left half made in the data folder: part files beside their
/// targets, and the scratch folders that things are built in before they are renamed into place, where they are made.
/// Those of a launcher that still runs are left alone. A world's own folders are not searched: nothing is built inside
/// one.
void clear_leftovers(const DataPaths& paths, const std::stop_token& stop);

/// The same for a file outside the data folder that is replaced whole, such as the launcher's own executable: the
/// part files of ended launchers beside it, as `os::PartFile` names them for a name that it keeps whole. Nothing
/// else in its folder is touched.
void clear_leftovers_beside(const fs::path& target);

} // namespace q7::store
