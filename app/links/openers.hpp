#pragma once

// The ways to the player's browser and file manager. Each returns as soon as the desktop's opener has started.

#include "q7-base/error.hpp"

namespace q7::app {

/// Any https link that is plain enough to be handed to another program.
Result<void> open_https_url(const std::string& url);

/// Shows `folder` in the file manager, after creating it if need be.
Result<void> open_in_explorer(const fs::path& folder);

} // namespace q7::app
