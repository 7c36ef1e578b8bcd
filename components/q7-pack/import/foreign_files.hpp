#pragma once

// Reading in another launcher's folders, where anything may be missing, damaged or no file at all.

#include "q7-base/json.hpp"
#include "q7-os/files.hpp"

namespace q7::pack {

/// By name; none when the folder cannot be listed.
std::vector<os::DirEntry> entries_of(const fs::path& folder);
/// Empty unless it is a regular file that can be read.
std::string text_of(const fs::path& file);
/// Null unless it is a regular file that holds JSON.
json::Value document_of(const fs::path& file);

fs::path without_final_slash(const fs::path& folder);

} // namespace q7::pack
