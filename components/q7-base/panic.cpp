/*
 * Turns an exception that escapes a piece of work into an error for the caller. `catch_panic`
 * catches it, has it described as a `Panic` while it is still the current exception, then logs it,
 * passes it to the shared handler and returns it as a `Result`. A handler must not throw, for it
 * runs inside the catch block and its exception would leave `catch_panic`.
 */
#include "q7-base/panic.hpp"

#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"

#include <fmt/format.h>

#include <exception>

namespace q7 {
namespace {

Guarded<std::function<void(const Panic&)>> panic_handler;

ErrorInfo report(const Panic& panic)
{
    log::line("[q7] panic in {}: {} (at {})", panic.task, panic.message, panic.location);
    // This local copy lasts through the call, even if `set_panic_handler` replaces the stored
    // handler meanwhile.
    if (const auto handler = panic_handler.copy()) {
        handler(panic);
    }
    return {ErrorCode::other, "internal error: " + panic.message};
}

std::string message_of(const std::exception& exception)
{
    std::string message = exception.what();
    return message.empty() ? "panic" : message;
}

} // namespace

Bug::Bug(const std::string& what, std::source_location where) : std::logic_error(what), where_(where) {}

std::string Bug::location() const
{
    return fmt::format("{}:{}:{}", where_.file_name(), where_.line(), where_.column());
}

Panic panic_of_current_exception(std::string task)
{
    Panic panic{.task = std::move(task), .message = "panic"};
    const auto current = std::current_exception();
    // Rethrowing a null pointer is undefined, so a call outside a catch block ends here.
    if (!current) {
        return panic;
    }
    // What was thrown that is no text says no more than that it was a panic.
    try {
        std::rethrow_exception(current);
    } catch (const Bug& bug) {
        // `Bug` must be caught before `std::exception`, its base, or the location would stay "?".
        panic.message = message_of(bug);
        panic.location = bug.location();
    } catch (const std::exception& exception) {
        panic.message = message_of(exception);
    } catch (...) {
        panic.message = "panic";
    }
    return panic;
}

void set_panic_handler(std::function<void(const Panic&)> handler)
{
    *panic_handler.lock() = std::move(handler);
}

Result<void> catch_panic(std::string_view task, const std::function<void()>& work)
{
    try {
        work();
        return {};
    } catch (...) {
        return report(panic_of_current_exception(std::string(task)));
    }
}

} // namespace q7
