#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>

namespace q7::shell {

/// Waits until none of the web processes that this launcher started is left, once their views are gone, and gives the
/// number of those that are. One that takes its time is told to end.
std::size_t end_web_processes(std::chrono::milliseconds limit, const std::stop_token& stop);

} // namespace q7::shell
