#pragma once

// The ways to the player's browser and file manager. Each returns as soon as the desktop's opener has started.

#include "q7-base/error.hpp"

namespace q7::app {

/// Any https link that is plain enough to be handed to another program.
Result<void> open_https_url(const std::string& url);

/// A page of the maker's site.
Result<void> open_kvn_page(const std::string& url);

/// A link of the help menu: on the maker's site, and short.
Result<void> open_help_page(const std::string& url);

/// Shows `folder` in the file manager, after creating it if need be.
Result<void> open_in_explorer(const fs::path& folder);

} // namespace q7::app
