/*
 * Keeps the times of the admitted requests in a sliding window, oldest first, and a moment before
 * which nothing is admitted. Both are read and changed under one lock.
 */
#include "q7-content/modrinth/limiter.hpp"

#include <algorithm>

namespace q7::content {
namespace {

constexpr std::size_t allowance = 300;
constexpr std::chrono::seconds window = 60s;
constexpr std::uint64_t usual_reset_seconds = 5;

} // namespace

std::optional<Deadline> ModrinthLimiter::try_admit(Clock::time_point now)
{
    const auto state = state_.lock();
    if (now < state->blocked_until) {
        return state->blocked_until;
    }
    while (!state->recent.empty() && now - state->recent.front() >= window) {
        state->recent.pop_front();
    }
    if (state->recent.size() >= allowance) {
        // The place of the oldest request frees up exactly one window after it was admitted.
        return state->recent.front() + window;
    }
    state->recent.push_back(now);
    return std::nullopt;
}

void ModrinthLimiter::block(Clock::time_point now, std::optional<std::uint64_t> reset_seconds)
{
    // No value becomes 5 seconds, 0 becomes 1, and 600 becomes 60.
    const auto seconds = std::clamp<std::uint64_t>(reset_seconds.value_or(usual_reset_seconds), 1, window.count());
    state_.lock()->blocked_until = now + std::chrono::seconds(seconds);
}

} // namespace q7::content
