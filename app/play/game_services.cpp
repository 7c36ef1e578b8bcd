/*
 * Builds the version client and the Java context from the app's paths and HTTP client.
 */
#include "app/play/game_services.hpp"

#include "app/core/app_state.hpp"

namespace q7::app {

GameServices::GameServices(AppState& app) : meta(app.paths(), app.http()), java(app.paths(), app.http()) {}

} // namespace q7::app
