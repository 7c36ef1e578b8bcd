/*
 * Reads foreign files and folders so that a failure turns into an empty or null value instead of
 * an error.
 */
#include "q7-pack/import/foreign_files.hpp"

#include "q7-base/text.hpp"

namespace q7::pack {

std::vector<os::DirEntry> entries_of(const fs::path& folder)
{
    return os::list_dir(folder).value_or(std::vector<os::DirEntry>());
}

std::string text_of(const fs::path& file)
{
    return os::is_file(file) ? std::string(text::without_bom(os::read_file(file).value_or(""))) : "";
}

json::Value document_of(const fs::path& file)
{
    return json::parse_tree(text_of(file)).value_or(nullptr);
}

fs::path without_final_slash(const fs::path& folder)
{
    // A path such as "/a/b/" has no file name, and its parent path is "/a/b".
    return folder.has_filename() ? folder : folder.parent_path();
}

} // namespace q7::pack
