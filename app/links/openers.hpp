#pragma once

// The ways to the player's browser. Each returns as soon as the desktop's opener has started.

#include "q7-base/error.hpp"

namespace q7::app {

/// Any https link that is plain enough to be handed to another program.
Result<void> open_https_url(const std::string& url);

} // namespace q7::app
