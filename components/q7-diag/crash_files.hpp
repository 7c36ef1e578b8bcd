#pragma once

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"

#include <optional>
#include <string>
#include <vector>

namespace q7::diag {

struct LogSource {
    /// "crash-report", "hs_err", "latest.log" or "launcher-log".
    std::string name;
    std::string text;
};

/// What one run of the game left behind.
struct CrashFiles {
    /// Those that could be read, the most telling first.
    std::vector<LogSource> sources;
    std::optional<fs::path> crash_report;
    /// The JVM's fatal-error log.
    std::optional<fs::path> hs_err;

    /// Some crashes end with exit code 0, and show only in their report.
    bool crashed(int exit_code) const { return exit_code != 0 || crash_report || hs_err; }
};

/// The files in `game_dir` that were written since `launched`, with the launcher's own log of the run. A file counts
/// from a little before the launch, as some file systems keep coarse times, but never when it is no newer than
/// `earlier_crash`, the time at which the instance's previous crash was recorded.
CrashFiles find_crash_files(const fs::path& game_dir, const std::optional<fs::path>& launcher_log, Timestamp launched,
                            std::optional<Timestamp> earlier_crash = std::nullopt);

/// The last 4 MiB of a log as valid UTF-8; nothing when it cannot be read.
std::optional<std::string> read_crash_log(const fs::path& path);

} // namespace q7::diag
