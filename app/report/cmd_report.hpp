#pragma once

namespace q7::app {

class AppState;
class Commands;

void register_report_commands(Commands& commands);

/// Hooks the failed-job reports into the job runner and starts the sender.
void start_reports(AppState& app);

} // namespace q7::app
