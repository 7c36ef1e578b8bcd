#include "q7-os/process_table.hpp"

#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>
#include <sstream>

namespace q7::os {
namespace {

/// Reads "pid (name) state parent group session ...". The name may itself hold blanks and brackets.
std::optional<ProcessInfo> parse_live_process(const std::string& status)
{
    const auto open = status.find('(');
    const auto close = status.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
        return std::nullopt;
    }
    ProcessInfo process{.name = status.substr(open + 1, close - open - 1)};
    char state = 0;
    std::istringstream fields(status.substr(0, open) + status.substr(close + 1));
    fields >> process.pid >> state >> process.parent >> process.group >> process.session;
    return fields && state != 'Z' && state != 'X' ? std::optional(process) : std::nullopt;
}

/// "/proc/<pid>" of each process there is at this moment.
std::vector<fs::path> process_dirs()
{
    std::vector<fs::path> dirs;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; entry != end; entry.increment(error)) {
        if (entry->path().filename().native().find_first_not_of("0123456789") == std::string::npos) {
            dirs.push_back(entry->path());
        }
    }
    return dirs;
}

bool is_below(std::string_view path, std::string_view folder)
{
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

/// Each line of "/proc/<pid>/maps" ends in the mapped file's path, the only field that holds a "/".
bool maps_a_file_below(std::string_view maps, std::string_view folder)
{
    for (const auto line : text::lines(maps)) {
        const auto slash = line.find('/');
        if (slash != std::string_view::npos && is_below(line.substr(slash), folder)) {
            return true;
        }
    }
    return false;
}

/// Whether the process of "/proc/<pid>" uses `folder`, a real path. The working folder is read first: it is one
/// link, where the maps of a JVM run to thousands of lines.
bool uses_folder(const fs::path& dir, std::string_view folder)
{
    std::error_code error;
    const auto cwd = fs::read_symlink(dir / "cwd", error);
    return (!error && is_below(cwd.native(), folder)) ||
           maps_a_file_below(read_file(dir / "maps").value_or(""), folder);
}

/// "/proc/<pid>" of each process but this one.
std::vector<fs::path> other_process_dirs()
{
    auto dirs = process_dirs();
    std::erase(dirs, fs::path("/proc") / std::to_string(own_pid()));
    return dirs;
}

/// The kernel writes out each process's maps anew when they are read, and those of a browser or a JVM run to
/// thousands of lines: read side by side, they keep a launch waiting the less.
constexpr std::size_t maps_readers = 4;

/// Which processes a look at folders takes in.
enum class Programs { any, java };

bool runs_java_in(const fs::path& dir)
{
    const auto process = parse_live_process(read_file(dir / "stat").value_or(""));
    return process && runs_java(*process);
}

/// With `first_only`, the look ends once one is found.
std::vector<ProcessInfo> processes_using(const fs::path& folder, Programs programs, bool first_only)
{
    // The kernel names files by their real paths.
    const auto real = real_path(folder).native();
    const auto dirs = other_process_dirs();
    std::vector<std::uint8_t> uses(dirs.size());
    std::atomic<bool> found = false;
    parallel_for(dirs.size(), maps_readers, [&](std::size_t i) {
        if (first_only && found) {
            return;
        }
        // A process's name is one short read, where its folders are a link and its maps.
        if ((programs == Programs::any || runs_java_in(dirs[i])) && uses_folder(dirs[i], real)) {
            uses[i] = 1;
            found = true;
        }
    });
    std::vector<ProcessInfo> processes;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (uses[i] != 0) {
            if (auto process = parse_live_process(read_file(dirs[i] / "stat").value_or(""))) {
                processes.push_back(std::move(*process));
            }
        }
    }
    return processes;
}

} // namespace

std::vector<ProcessInfo> list_processes()
{
    std::vector<ProcessInfo> processes;
    for (const auto& dir : process_dirs()) {
        if (auto process = parse_live_process(read_file(dir / "stat").value_or(""))) {
            processes.push_back(std::move(*process));
        }
    }
    return processes;
}

std::vector<ProcessInfo> processes_using(const fs::path& folder)
{
    return processes_using(folder, Programs::any, false);
}

std::vector<ProcessInfo> java_processes_using(const fs::path& folder)
{
    return processes_using(folder, Programs::java, false);
}

bool folder_in_use(const fs::path& folder)
{
    return !processes_using(folder, Programs::any, true).empty();
}

bool runs_java(const ProcessInfo& process)
{
    return process.name == "java";
}

bool signal_process(Pid pid, Signal signal)
{
    // To `kill`, 0 means our own group and -1 every process of the user.
    return pid != 0 && pid != -1 && ::kill(pid, signal == Signal::kill ? SIGKILL : SIGTERM) == 0;
}

} // namespace q7::os
