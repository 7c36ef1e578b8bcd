#pragma once

#include "q7-diag/last_crash.hpp"

namespace q7::app {

class AppState;

/// A known crash like the instance's last one, which no rule of the launcher's own explained: from the downloaded
/// rules, else, with telemetry on, from the catalog's matcher, asked once per crash. What is found is kept in the
/// record.
Result<std::optional<diag::Similar>> crash_similar(AppState& app, std::string_view id);

} // namespace q7::app
