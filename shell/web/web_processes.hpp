#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>

namespace q7::shell {

/// Waits until none of the web processes that this launcher started is left, and gives the number of those that are.
std::size_t wait_for_web_processes(std::chrono::milliseconds limit, const std::stop_token& stop);

} // namespace q7::shell
