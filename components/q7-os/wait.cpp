/*
 * Turns deadlines and stop requests into failures, and blocks in `poll` until a descriptor is
 * ready or one of the two comes first. A stop wakes the poll through an eventfd watched beside the
 * descriptors.
 */
#include "q7-os/wait.hpp"

#include "q7-os/syscall.hpp"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace q7::os {
namespace {

int milliseconds_until(Deadline deadline)
{
    // Rounded up: with 0.4 ms left, 0 would make the loop spin until the deadline. The clamp turns
    // a passed deadline into 0 and a distant one into the longest wait an int allows.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(+left)>(left, 0, std::numeric_limits<int>::max()));
}

} // namespace

Wait Wait::at_most(Clock::duration limit, std::stop_token stop)
{
    return {.deadline = Clock::now() + limit, .stop = std::move(stop)};
}

Result<void> Wait::check() const
{
    TRY(check_stop(stop));
    if (Clock::now() >= deadline) {
        return system_failure(std::errc::timed_out);
    }
    return {};
}

Result<void> check_stop(const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        return ErrorInfo::stopped();
    }
    return {};
}

Result<void> wait_until_ready(std::initializer_list<int> descriptors, Ready ready, const Wait& wait)
{
    Descriptor alarm;
    if (wait.stop.stop_possible()) {
        alarm = TRY(owned(::eventfd(0, EFD_CLOEXEC)));
    }
    // Runs at once if the stop was already requested. Declared after `alarm`, so it is
    // unregistered before the eventfd closes.
    const std::stop_callback ring(wait.stop, [&alarm] { ::eventfd_write(alarm.get(), 1); });

    const short events = ready == Ready::to_read ? POLLIN : POLLOUT;
    std::vector<pollfd> watched{{.fd = alarm.get(), .events = POLLIN, .revents = 0}};
    for (const int descriptor : descriptors) {
        watched.push_back({.fd = descriptor, .events = events, .revents = 0});
    }
    while (true) {
        TRY(wait.check());
        const int count = ::poll(watched.data(), watched.size(), milliseconds_until(wait.deadline));
        if (count == -1 && errno != EINTR) {
            return last_failure();
        }
        // After a time-out, an interruption or the alarm the loop goes round, and `check` gives
        // the reason or lets it wait on.
        if (count > 0 && watched.front().revents == 0) {
            return {};
        }
    }
}

} // namespace q7::os
