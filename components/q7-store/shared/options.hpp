#pragma once

// The game's `options.txt`: lines of "key:value", handled as bytes. Only key bindings, sound volumes and the language
// ever leave an instance. A missing file is an empty one; one that cannot be read is an error, and nothing is written.

#include "q7-base/error.hpp"

#include <cstdint>

namespace q7::store {

/// What becomes of a key that the target has already.
enum class ExistingKeys { keep, overwrite };

/// Takes the shared keys of `source` into `target`, which is rewritten sorted by key. Gives how many changed.
Result<std::uint64_t> merge_option_keys(const fs::path& source, const fs::path& target, ExistingKeys existing);

/// Takes the shared keys of `common` into a game's file, if it has one, keeping its other lines and their order. Key
/// bindings of the other style (names against numeric codes) are left out. The file gets the modification time of
/// `common`, so that a later one tells of a change by the game. Gives how many lines changed or were added.
Result<std::uint64_t> apply_options(const fs::path& common, const fs::path& game);

} // namespace q7::store
