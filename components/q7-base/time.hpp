#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q7 {

using namespace std::chrono_literals;

/// A point in time, as it is stored and shown.
using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

/// The clock for waiting and measuring: it never jumps.
using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
using Duration = std::chrono::milliseconds;

Timestamp now();
Deadline deadline_in(Duration wait);
Duration elapsed_since(Clock::time_point start);

std::int64_t unix_seconds(Timestamp time);
std::int64_t unix_millis(Timestamp time);
/// Times that a `Timestamp` cannot hold (before 1678, after 2261) become its first or last second.
Timestamp from_unix_seconds(std::int64_t seconds);
Timestamp from_unix_millis(std::int64_t millis);

/// "2024-05-01T09:30:00.250Z": UTC, with a fraction of 0, 3, 6 or 9 digits.
std::string to_rfc3339(Timestamp time);
std::optional<Timestamp> parse_rfc3339(std::string_view text);

/// `pattern` is that of `strftime`.
std::string format_utc(Timestamp time, const char* pattern);
std::string format_local(Timestamp time, const char* pattern);

} // namespace q7
