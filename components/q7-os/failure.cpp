/*
 * Turns an errno value into an ErrorInfo and later recognises it by its message alone, so details
 * added in between do no harm.
 */
#include "q7-os/failure.hpp"

#include <cerrno>

namespace q7::os {

bool failed_with(const ErrorInfo& error, std::errc cause)
{
    return error.message == system_failure(cause).message;
}

ErrorInfo system_failure(std::errc cause, const fs::path& path)
{
    if (cause == std::errc::operation_canceled) {
        return ErrorInfo::stopped();
    }
    auto error = ErrorInfo::from_io(std::make_error_code(cause), path);
    if (cause == std::errc::timed_out) {
        error.message = "timed out";
    }
    if (path.empty()) {
        error.context.clear();
    }
    return error;
}

ErrorInfo last_failure(const fs::path& path)
{
    // Call this first after the failure: another system call may overwrite errno.
    return system_failure(static_cast<std::errc>(errno), path);
}

} // namespace q7::os
