#pragma once

#include "q7-os/failure.hpp"
#include "q7-os/file.hpp"

#include <sys/stat.h>

#include <cerrno>

/// Private to q7-os: what its sources share around system calls.
namespace q7::os {

/// Repeats a call that a signal interrupted.
template <class Call>
auto uninterrupted(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR) {
        result = call();
    }
    return result;
}

/// The outcome of a call that gives -1 on failure.
inline Result<void> checked(int result, const fs::path& path = {})
{
    if (result == -1) {
        return last_failure(path);
    }
    return {};
}

/// Owns what a call that makes a descriptor gave.
inline Result<Descriptor> owned(int result, const fs::path& path = {})
{
    TRY(checked(result, path));
    return Descriptor(result);
}

FileInfo to_file_info(const struct stat& status);

} // namespace q7::os
