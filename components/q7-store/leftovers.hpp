#pragma once

#include "q7-model/paths.hpp"

#include <stop_token>

namespace q7::store {

/// Takes away what a launcher that ended in mid-write left half made in the data folder: part files beside their
/// targets, and the scratch folders that things are built in before they are renamed into place. Those of a launcher
/// that still runs are left alone. A world's own folders are not searched: nothing is built inside one.
void clear_leftovers(const DataPaths& paths, const std::stop_token& stop);

} // namespace q7::store
