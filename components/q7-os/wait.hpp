#pragma once

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"
#include "q7-os/descriptor.hpp"

#include <initializer_list>
#include <stop_token>

namespace q7::os {

/// How long a call may block: `Wait::at_most(3s, stop)`, or `{.stop = stop}` for no time limit. A call that it ends
/// fails with `std::errc::timed_out` or `std::errc::operation_canceled` (see `failed_with`).
struct Wait {
    Deadline deadline = Deadline::max();
    std::stop_token stop{};

    static Wait at_most(Clock::duration limit, std::stop_token stop = {});

    /// Fails once the stop is requested or the deadline has passed.
    Result<void> check() const;
};

/// Fails with `ErrorInfo::stopped()` once the stop is requested: for long loops.
Result<void> check_stop(const std::stop_token& stop);

enum class Ready { to_read, to_write };

/// Blocks until one of `descriptors` is ready or closed by its peer. Negative ones are passed over.
Result<void> wait_until_ready(std::initializer_list<int> descriptors, Ready ready, const Wait& wait);

} // namespace q7::os
