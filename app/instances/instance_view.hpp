#pragma once

#include "q7-model/instance.hpp"

namespace q7::app {

class AppState;

/// An instance as the front end gets it.
struct InstanceView {
    Instance instance;
    /// Its game runs.
    bool running = false;
    /// A job holds it.
    bool busy = false;
};
Q7_RECORD(InstanceView, (instance, flattened), running, busy);

InstanceView instance_with_status(AppState& app, Instance instance);

} // namespace q7::app
