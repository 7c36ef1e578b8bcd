#pragma once

#include "app/startup/data_dir.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/time.hpp"

namespace q7::app {

class AppState;
class Commands;

/// How this run began: `app.part<Startup>()`. The entry point fills it in before any feature starts.
struct Startup {
    Clock::time_point started = Clock::now();
    DataDirSource data_dir_source = DataDirSource::env;
    bool portable = false;
    /// How long after `started` the front end could first be used.
    Guarded<std::optional<Duration>> ui_ready_after;
};

/// `Q7_TEST_PANIC_MS`: decimal digits after at most one "+", up to the 64-bit range; none for anything else.
std::optional<Duration> test_panic_delay(std::string_view text);

void register_startup_commands(Commands& commands);
void start_startup_tasks(AppState& app);

} // namespace q7::app
