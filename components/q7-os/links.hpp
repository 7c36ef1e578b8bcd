#pragma once

#include "q7-base/error.hpp"

/// Hard and symbolic links. The parent of a new link must exist and its name must be free; errors name the link.
namespace q7::os {

Result<void> create_hard_link(const fs::path& existing, const fs::path& link);

/// A link whose text is `text` as it stands.
Result<void> create_symlink(const fs::path& text, const fs::path& link);

/// A link that leads to `target` by a relative path, so that it survives a move of the folder that holds both.
Result<void> create_relative_symlink(const fs::path& target, const fs::path& link);

/// The text of a symbolic link.
Result<fs::path> read_link(const fs::path& link);

/// False for what cannot be examined.
bool is_link(const fs::path& path);

/// Whether both paths lead to one existing file or folder, through hard or symbolic links.
bool same_file(const fs::path& a, const fs::path& b);

} // namespace q7::os
