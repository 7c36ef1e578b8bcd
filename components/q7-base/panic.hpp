#pragma once

// A panic is an exception that escapes a thread, a job or a command. It means a bug, and ends only that piece of work.

#include "q7-base/error.hpp"

#include <functional>
#include <source_location>
#include <stdexcept>

namespace q7 {

/// What a check of ours throws when it finds a bug: it knows where in the source it was raised.
class Bug : public std::logic_error {
public:
    explicit Bug(const std::string& what, std::source_location where = std::source_location::current());

    /// "file:line:column".
    std::string location() const;

private:
    std::source_location where_;
};

struct Panic {
    /// The thread, job or command that it ended.
    std::string task;
    /// What was thrown, as text; "panic" when it was no text.
    std::string message;
    /// "file:line:column" of the check that raised it, when that is known; else "?".
    std::string location = "?";
};

/// What is known of the exception being handled.
Panic panic_of_current_exception(std::string task);

/// Panics are logged; `handler` hears of them too, on the thread that panicked. An empty one hears nothing.
void set_panic_handler(std::function<void(const Panic&)> handler);

/// Runs `work`. A panic in it is reported and comes back as an error of code `other`.
Result<void> catch_panic(std::string_view task, const std::function<void()>& work);

} // namespace q7
