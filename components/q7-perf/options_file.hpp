#pragma once

// The game options that a performance level sets, in the game's `options.txt`: lines of "key:value" in the order of
// the file. A line without ":" is no option and does not survive a rewrite.

#include "q7-base/error.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace q7::perf {

using OptionLine = std::pair<std::string, std::string>;

/// A missing file has no options; one that cannot be read, or is not UTF-8, is an error.
Result<std::vector<OptionLine>> read_options_txt(const fs::path& path);

/// Sets each key's first line to its value, appending a key that has none; a null value removes the key's first
/// line. The whole file is rewritten, through a ".q7tmp" beside it. Gives how many lines changed.
Result<std::uint64_t> write_options_txt(const fs::path& path,
                                        const std::map<std::string, std::optional<std::string>>& changes);

} // namespace q7::perf
