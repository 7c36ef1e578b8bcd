#pragma once

namespace q7::app {

class AppState;
class Commands;

/// The commands and events of every feature.
const Commands& all_commands();

/// Starts the features' background work. None of it delays the window.
void start_features(AppState& app);

/// Ends what must not outlive the launcher, once `quitting()` is set. Called on every way out, before
/// `AppState::shut_down`.
void stop_features(AppState& app);

} // namespace q7::app
