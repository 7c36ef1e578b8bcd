#pragma once

#include "q7-base/error.hpp"

#include <optional>
#include <string>

namespace q7::app {

class Desktop;

struct PickedPng {
    std::string bytes; ///< At most one byte more than a picture may have, so that a larger one is refused as such.
    std::string label; ///< From the file's name.
};

/// Nothing when the player cancels.
Result<std::optional<PickedPng>> pick_skin_png(Desktop& desktop);

/// The file's name without its extension, as at most 32 printable characters; "Skin" when nothing is left.
std::string label_of_file(const fs::path& file);

} // namespace q7::app
