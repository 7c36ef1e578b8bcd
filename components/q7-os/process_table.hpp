#pragma once

#include "q7-os/environment.hpp"
#include "q7-os/process.hpp"

#include <string>
#include <vector>

namespace q7::os {

struct ProcessInfo {
    Pid pid = 0;
    Pid parent = 0;
    Pid group = 0;
    Pid session = 0;
    /// The name of its program file, cut to 15 bytes by the kernel.
    std::string name;
};

/// The machine's live processes at this moment; zombies are left out.
std::vector<ProcessInfo> list_processes();

/// Whether a process runs a program from below `folder` or has a file of it mapped, as a JVM has its libraries and
/// modules, whether this launcher started it or not. The processes of other users are not ours to look into, and
/// count as using nothing.
bool folder_in_use(const fs::path& folder);

/// A negative id names that process group. False when there is no such process, or it is not ours to signal.
bool signal_process(Pid pid, Signal signal);

} // namespace q7::os
