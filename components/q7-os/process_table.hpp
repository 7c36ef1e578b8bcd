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

/// The processes, other than this one, that work in `folder` or below it, as a game and a server do, or run a program
/// from below it or have a file of it mapped, as a JVM has its libraries and modules: whether this launcher started
/// them or an earlier one did. The processes of other users are not ours to look into, and count as using nothing.
std::vector<ProcessInfo> processes_using(const fs::path& folder);
/// Those of `processes_using` that run `java`, as every game and every server does; only their folders are read.
std::vector<ProcessInfo> java_processes_using(const fs::path& folder);
/// Whether `processes_using` would find any; it stops at the first.
bool folder_in_use(const fs::path& folder);

/// Whether it runs the `java` program, as every game and every server does.
bool runs_java(const ProcessInfo& process);

/// A negative id names that process group. False when there is no such process, or it is not ours to signal.
bool signal_process(Pid pid, Signal signal);

} // namespace q7::os
