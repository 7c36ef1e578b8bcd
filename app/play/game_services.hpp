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

} // namespace q7::app
