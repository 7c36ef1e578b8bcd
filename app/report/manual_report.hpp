#pragma once

#include "q7-base/record.hpp"

namespace q7::app {

class AppState;
class Commands;

/// "Korvane Launcher <version> (<channel>) · linux <kernel> · <arch> · RAM <n> GB · CPU <tier> · GPU <tier>\n"
std::string report_summary_line(AppState& app);

/// The given instance, else the selected one, if its record exists.
std::optional<std::string> resolve_report_instance(AppState& app, const std::optional<std::string>& instance);

void register_manual_report_commands(Commands& commands);

} // namespace q7::app
