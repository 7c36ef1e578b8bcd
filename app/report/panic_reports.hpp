#pragma once

#include "q7-base/json.hpp"
#include "q7-base/panic.hpp"

// A panic of the launcher leaves a small file in the reports folder; the next start turns it into a report.

namespace q7::app {

class AppState;

/// Writes `reports/panic-<nanoseconds>.json` in one plain write; every failure is ignored.
void write_panic_report(const fs::path& data_dir, const Panic& panic);

/// Hooks the writer into the panic handler and the terminate handler, which then goes on as before.
void install_panic_hook(const fs::path& data_dir);

/// Reads and deletes every panic file, readable or not, in the order of the listing.
std::vector<json::Value> take_panic_reports(const fs::path& data_dir);

/// "launcher panic (version …): …\n  at …\n  thread: …", with "?" for what the record lacks.
std::string panic_report_text(const json::Value& record);

/// Files a report for each panic file, unless reports are off; the files go either way.
void file_panic_reports(AppState& app);

} // namespace q7::app
