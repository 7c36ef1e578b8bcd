#include "q7-os/process_table.hpp"

#include "q7-os/files.hpp"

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

} // namespace

std::vector<ProcessInfo> list_processes()
{
    std::vector<ProcessInfo> processes;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; entry != end; entry.increment(error)) {
        if (entry->path().filename().native().find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (auto process = parse_live_process(read_file(entry->path() / "stat").value_or(""))) {
            processes.push_back(std::move(*process));
        }
    }
    return processes;
}

bool signal_process(Pid pid, Signal signal)
{
    // To `kill`, 0 means our own group and -1 every process of the user.
    return pid != 0 && pid != -1 && ::kill(pid, signal == Signal::kill ? SIGKILL : SIGTERM) == 0;
}

} // namespace q7::os
