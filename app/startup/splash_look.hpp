#pragma once

#include "q7-base/json.hpp"

namespace q7::app {

struct SplashLook {
    bool light = false;
    /// "Starting…" in the player's language.
    std::string_view status;
};

/// `settings.json` as it lies in the data folder, for the splash, which comes before the state is loaded. Null when it
/// cannot be read.
json::Value read_raw_settings();

/// `system_locale` is a name such as "de_DE.UTF-8".
SplashLook splash_look(const json::Value& settings, std::string_view system_locale);

} // namespace q7::app
