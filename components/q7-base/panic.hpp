#pragma once

// A panic is an exception that escapes a thread, a job or a command. It means a bug, and ends only that piece of work.

#include "q7-base/error.hpp"

#include <functional>

namespace q7 {

struct Panic {
    std::string where; ///< The name of the thread, job or command.
    std::string what;
};

/// Panics are logged; `handler` hears of them too, on the thread that panicked. An empty one hears nothing.
void set_panic_handler(std::function<void(const Panic&)> handler);

/// Runs `work`. A panic in it is reported and comes back as an error of code `other`.
Result<void> catch_panic(std::string_view where, const std::function<void()>& work);

} // namespace q7
