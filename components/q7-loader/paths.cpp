/*
 * Joins the paths of the loaders' own files, one subfolder for each purpose, and neither creates
 * nor checks anything on disk.
 */
#include "q7-loader/paths.hpp"

namespace q7::loader {
namespace {

fs::path loaders_dir(const DataPaths& paths)
{
    return paths.meta_dir() / "loaders";
}

} // namespace

fs::path loader_lists_path(const DataPaths& paths, std::string_view name)
{
    return loaders_dir(paths) / "lists" / name;
}

fs::path installers_dir(const DataPaths& paths)
{
    return loaders_dir(paths) / "installers";
}

fs::path processor_work_dir(const DataPaths& paths, const RelPath& version_id)
{
    return loaders_dir(paths) / "work" / version_id;
}

fs::path done_marker_path(const DataPaths& paths, const RelPath& version_id)
{
    // Appended as text, so the dots of an id stay: "1.20.1" gives "1.20.1.json".
    return loaders_dir(paths) / "done" / (version_id.str() + ".json");
}

fs::path processor_lock_path(const DataPaths& paths, const RelPath& mc)
{
    return loaders_dir(paths) / "locks" / (mc.str() + ".lock");
}

} // namespace q7::loader
