#pragma once

// Tells the content tab when the files of its instance change. One instance is watched at a time.

#include "app/core/event.hpp"
#include "q7-base/error.hpp"

namespace q7::app {

class AppState;

/// The payload is the instance's id.
inline constexpr Event<std::string> content_changed_event{"q7-content-changed"};

/// Ends any earlier watch.
Result<void> watch_content(AppState& app, const std::string& id);
/// Does nothing unless that instance is the one being watched.
void unwatch_content(AppState& app, std::string_view id);

} // namespace q7::app
