#pragma once

#include "app/core/log4j.hpp"
#include "q7-model/paths.hpp"

namespace q7::app {

struct LastLog {
    /// None when the instance has never run.
    std::optional<std::string> path;
    /// Oldest first.
    std::vector<LogLine> lines;
    /// Older lines were dropped.
    bool truncated = false;
};
Q7_RECORD(LastLog, path, lines, truncated);

/// The last 5000 lines of the newest log of the instance's game, as they were shown while it ran: at most as many as
/// its last few MiB hold.
Result<LastLog> read_log_tail(const DataPaths& paths, std::string_view id);

} // namespace q7::app
