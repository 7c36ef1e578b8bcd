#include "shell/web/web_processes.hpp"

#include "q7-os/process_table.hpp"
#include "q7-os/wait.hpp"

#include <algorithm>
#include <thread>

namespace q7::shell {
namespace {

constexpr std::chrono::milliseconds poll_interval{100};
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

std::size_t count_web_processes()
{
    const auto all = os::list_processes();
    return static_cast<std::size_t>(std::ranges::count_if(
        all, [&](const auto& process) { return process.name == web_process_name && is_descendant(process, all); }));
}

} // namespace

std::size_t wait_for_web_processes(std::chrono::milliseconds limit, const std::stop_token& stop)
{
    const auto wait = os::Wait::at_most(limit, stop);
    std::size_t left = count_web_processes();
    while (left > 0 && wait.check()) {
        std::this_thread::sleep_for(poll_interval);
        left = count_web_processes();
    }
    return left;
}

} // namespace q7::shell
