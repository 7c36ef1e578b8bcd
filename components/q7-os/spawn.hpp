#pragma once

#include "q7-os/descriptor.hpp"
#include "q7-os/process.hpp"

/// Private to q7-os: the start of a child.
namespace q7::os {

/// A started process and our non-blocking ends of the pipes that were asked for.
struct Spawned {
    Pid pid = 0;
    Descriptor in;
    Descriptor out;
    Descriptor err;
};

Result<Spawned> spawn_process(const Command& command, const Stdio& stdio);

ErrorInfo as_process_error(ErrorInfo error);

} // namespace q7::os
