/*
 * Takes an flock on a file opened for the purpose and, when asked to wait, polls until the lock,
 * the deadline or a stop request comes.
 */
#include "q7-os/file_lock.hpp"

#include "q7-base/threads.hpp"
#include "q7-os/files.hpp"
#include "q7-os/syscall.hpp"

#include <sys/file.h>

namespace q7::os {
namespace {

/// `flock` cannot wait with a limit, so a taken lock is asked for again.
constexpr std::chrono::milliseconds retry_pause{10};

} // namespace

Result<std::optional<FileLock>> FileLock::try_acquire(const fs::path& path)
{
    TRY(create_parent_dirs(path));
    // Opened anew each time, since flock belongs to the open file: two holders in one process
    // exclude each other too.
    auto file = TRY(File::append(path, mode_private));
    if (uninterrupted([&] { return ::flock(file.descriptor(), LOCK_EX | LOCK_NB); }) == 0) {
        return FileLock(std::move(file));
    }
    if (errno == EWOULDBLOCK) {
        return std::nullopt;
    }
    return last_failure(path);
}

Result<std::optional<FileLock>> FileLock::acquire(const fs::path& path, const Wait& wait)
{
    while (true) {
        auto lock = TRY(try_acquire(path));
        // Checked after the attempt, so a deadline already past still gets one try.
        if (lock || Clock::now() >= wait.deadline) {
            return lock;
        }
        if (!sleep_for(wait.stop, retry_pause)) {
            return ErrorInfo::stopped();
        }
    }
}

} // namespace q7::os
