#pragma once

#include "q7-report/client.hpp"

namespace q7::app {

class AppState;

/// The service's client, with this machine's architecture in its User-Agent.
report::ReportClient new_report_client(AppState& app);

using report::report_base_url;

/// `Q7_REPORT_DELAY_MS`, 20 s when unset or not a plain number.
Duration report_start_delay();

/// One task for the life of the process: after the start-up delay it sends the queue, oldest first, obeying the
/// service's waits, and then waits for a wake-up or for the next report to fall due.
void start_report_sender(AppState& app);

/// Sends what is due once; the time before which the service asked for quiet, if it did.
std::optional<std::int64_t> run_report_pass(AppState& app);

} // namespace q7::app
