#pragma once

#include "q7-base/guarded.hpp"
#include "q7-base/time.hpp"

#include <deque>

namespace q7::content {

/// Keeps the launcher within Modrinth's allowance of 300 requests a minute, and silent while Modrinth asks for it.
class ModrinthLimiter {
public:
    /// Counts a request and gives none, or gives the time at which to ask again.
    std::optional<Deadline> try_admit(Clock::time_point now);

    /// Admits nothing until the allowance is reset, which Modrinth says is `reset_seconds` away.
    void block(Clock::time_point now, std::optional<std::uint64_t> reset_seconds);

private:
    struct State {
        std::deque<Clock::time_point> recent;
        Deadline blocked_until = Deadline::min();
    };

    Guarded<State> state_;
};

} // namespace q7::content
