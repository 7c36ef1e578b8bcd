#pragma once

#include "q7-java/java_context.hpp"
#include "q7-meta/meta_client.hpp"

namespace q7::app {

class AppState;

/// The launcher's one way to game versions and to Java runtimes: `app.part<GameServices>()`.
struct GameServices {
    explicit GameServices(AppState& app);

    meta::MetaClient meta;
    java::JavaContext java;
};

/// Whether a game that a launch job watches or a local server runs: they may run from a Java runtime that is replaced
/// meanwhile.
bool games_or_servers_running(AppState& app);

} // namespace q7::app
