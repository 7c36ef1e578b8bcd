#pragma once

// What is costly to learn of the machine and stays the same for a whole run. The first caller pays, while others wait.

#include "q7-perf/gl.hpp"
#include "q7-perf/hardware.hpp"

namespace q7::app {

class AppState;

struct Machine {
    perf::HardwareInfo hardware;
    /// "low", "mid" or "high".
    std::string tier;
};

const Machine& cached_hardware_info(AppState& app);

/// Starts the running program a second time, as the probe. None when that found nothing; it is not tried again.
const std::optional<perf::GlInfo>& cached_gl_info(AppState& app);

} // namespace q7::app
