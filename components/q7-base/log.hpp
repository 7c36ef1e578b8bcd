#pragma once

// The launcher's own log, on standard error; what became of each crash report goes to standard output. A line
// begins with its tag: "[q7]", "[q7-auth]".

#include "q7-base/error.hpp"

#include <fmt/core.h>

namespace q7::log {

enum class Stream { error, output };

void write(std::string_view line, Stream stream = Stream::error);

template <class... Args>
void line(fmt::format_string<Args...> format, Args&&... args)
{
    write(fmt::format(format, std::forward<Args>(args)...));
}

/// A line on standard output.
template <class... Args>
void out(fmt::format_string<Args...> format, Args&&... args)
{
    write(fmt::format(format, std::forward<Args>(args)...), Stream::output);
}

/// Whether `Q7_TIMING` asks for "[q7-timing]" lines.
bool timing_enabled();

/// For a failure that the caller can do nothing about: logs "[q7] <what>: <error>". Returns whether it succeeded.
template <class T>
bool if_failed(const Result<T>& result, std::string_view what, Stream stream = Stream::error)
{
    if (!result) {
        write(fmt::format("[q7] {}: {}", what, result.error().to_string()), stream);
    }
    return result.has_value();
}

} // namespace q7::log
