#pragma once

#include "q7-base/error.hpp"

#include <system_error>

namespace q7::os {

/// Whether `error` is this layer's report of `cause`, whatever details were added to it since. For the few callers
/// that act on one cause: `cross_device_link`, `permission_denied`, `file_exists`, `timed_out`, `operation_canceled`.
bool failed_with(const ErrorInfo& error, std::errc cause);

template <class T>
bool failed_with(const Result<T>& result, std::errc cause)
{
    return !result && failed_with(result.error(), cause);
}

/// `cause` in the form that `failed_with` knows, with the detail `path` unless that is empty. A cancelled
/// operation is `ErrorInfo::stopped()`.
ErrorInfo system_failure(std::errc cause, const fs::path& path = {});

/// The failure of the system call that this thread has just made.
ErrorInfo last_failure(const fs::path& path = {});

} // namespace q7::os
