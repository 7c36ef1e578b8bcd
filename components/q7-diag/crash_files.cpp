/*
 * Collects the logs that one run of the game left behind, so that they can be searched for the
 * cause of a crash. The launch time and the previous crash first give a cut-off, then the crash
 * report, the JVM's fatal-error log and latest.log are taken only if written at or after it. What
 * can be read becomes a named source, in a fixed order from most to least telling.
 */
#include "q7-diag/crash_files.hpp"

#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-os/files.hpp"

namespace q7::diag {

namespace {

constexpr std::uint64_t longest_log = 4 * MiB;
/// Some file systems keep times no finer than this.
constexpr Duration file_time_tolerance = 2s;

// Inclusive: a file stamped exactly at the cut-off counts, which is why first_counted has to step
// past an earlier crash.
bool written_since(const os::FileInfo& file, Timestamp from)
{
    return file.modified >= from;
}

/// A run that ended in a crash had written all it would before that crash was recorded, so what is no newer than the
/// record is not this run's, however close to the launch.
Timestamp first_counted(Timestamp launched, std::optional<Timestamp> earlier_crash)
{
    const auto from = launched - file_time_tolerance;
    // With a launch at 100 s the cut-off is 98 s. A crash recorded at 99 s moves it to just after
    // 99 s, while one at 90 s changes nothing, and one at or after the launch is not an earlier
    // crash.
    if (earlier_crash && *earlier_crash >= from && *earlier_crash < launched) {
        return *earlier_crash + Timestamp::duration(1);
    }
    return from;
}

// A folder that is missing or can't be listed counts as empty. Of files with equal times, the one
// listed first wins.
std::optional<fs::path> newest_since(Timestamp from, const fs::path& dir, std::string_view prefix,
                                     std::string_view suffix)
{
    const auto entries = os::list_dir(dir).value_or(std::vector<os::DirEntry>());
    const os::DirEntry* newest = nullptr;
    for (const auto& entry : entries) {
        if (entry.name.starts_with(prefix) && entry.name.ends_with(suffix) && written_since(entry.info, from) &&
            (newest == nullptr || entry.info.modified > newest->info.modified)) {
            newest = &entry;
        }
    }
    return newest != nullptr ? std::optional(newest->path) : std::nullopt;
}

std::optional<fs::path> if_written_since(Timestamp from, const fs::path& path)
{
    const auto info = os::file_info(path);
    return info && written_since(*info, from) ? std::optional(path) : std::nullopt;
}

} // namespace

CrashFiles find_crash_files(const fs::path& game_dir, const std::optional<fs::path>& launcher_log, Timestamp launched,
                            std::optional<Timestamp> earlier_crash)
{
    const auto from = first_counted(launched, earlier_crash);
    CrashFiles files{
        .crash_report = newest_since(from, game_dir / "crash-reports", "", ".txt"),
        .hs_err = newest_since(from, game_dir, "hs_err_pid", ".log"),
    };
    const auto add = [&](std::string name, const std::optional<fs::path>& path) {
        // A file that can't be read adds no source, but its path stays in the result, so crashed()
        // still sees that a report exists.
        if (auto text = path ? read_crash_log(*path) : std::nullopt) {
            files.sources.push_back({std::move(name), std::move(*text)});
        }
    };
    add("crash-report", files.crash_report);
    add("hs_err", files.hs_err);
    add("latest.log", if_written_since(from, game_dir / "logs" / "latest.log"));
    // The launcher's log is given by the caller for this run, so its time is not checked.
    add("launcher-log", launcher_log);
    return files;
}

std::optional<std::string> read_crash_log(const fs::path& path)
{
    const auto bytes = os::read_file_tail(path, longest_log);
    // The tail may begin in the middle of a multi-byte character, so the bytes are made valid
    // UTF-8 before use.
    return bytes ? std::optional(text::to_valid_utf8(*bytes)) : std::nullopt;
}

} // namespace q7::diag
