#include "shell/web/web_processes.hpp"

#include "q7-os/process_table.hpp"
#include "q7-os/wait.hpp"

#include <algorithm>
#include <thread>

namespace q7::shell {
namespace {

constexpr std::chrono::milliseconds poll_interval{20};
/// A web process ends by itself soon after its view, but not always soon enough for a player who waits.
constexpr std::chrono::milliseconds web_process_grace{300};
/// As the kernel has it: cut to 15 bytes.
constexpr std::string_view web_process_name = "WebKitWebProces";

/// The sandbox puts processes of its own between the launcher and a web process.
bool is_descendant(const os::ProcessInfo& process, const std::vector<os::ProcessInfo>& all)
{
    if (process.parent == os::own_pid()) {
        return true;
    }
    const auto parent = std::ranges::find(all, process.parent, &os::ProcessInfo::pid);
    return parent != all.end() && is_descendant(*parent, all);
}

std::vector<os::Pid> web_processes()
{
    const auto all = os::list_processes();
    std::vector<os::Pid> found;
    for (const auto& process : all) {
        if (process.name == web_process_name && is_descendant(process, all)) {
            found.push_back(process.pid);
        }
    }
    return found;
}

} // namespace

std::size_t end_web_processes(std::chrono::milliseconds limit, const std::stop_token& stop)
{
    const auto wait = os::Wait::at_most(limit, stop);
    const auto grace = Clock::now() + web_process_grace;
    bool told = false;
    for (auto left = web_processes(); !left.empty(); left = web_processes()) {
        if (!wait.check()) {
            return left.size();
        }
        if (!told && Clock::now() >= grace) {
            told = true;
            for (const auto pid : left) {
                os::signal_process(pid, os::Signal::terminate);
            }
        }
        std::this_thread::sleep_for(poll_interval);
    }
    return 0;
}

} // namespace q7::shell
