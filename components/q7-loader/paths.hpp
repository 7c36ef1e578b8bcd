#pragma once

// What the loaders keep in the data folder, besides their profiles and libraries.

#include "q7-model/paths.hpp"
#include "q7-model/rel_path.hpp"

namespace q7::loader {

/// The cached source of a list of loader versions.
fs::path loader_lists_path(const DataPaths& paths, std::string_view name);

fs::path installers_dir(const DataPaths& paths);
/// The data files and logs of an installer's processors.
fs::path processor_work_dir(const DataPaths& paths, const RelPath& version_id);
fs::path done_marker_path(const DataPaths& paths, const RelPath& version_id);
fs::path processor_lock_path(const DataPaths& paths, const RelPath& mc);

} // namespace q7::loader
