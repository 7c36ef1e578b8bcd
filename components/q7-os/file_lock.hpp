#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"
#include "q7-os/wait.hpp"

#include <optional>

namespace q7::os {

/// An exclusive lock on a file, against other processes and other threads alike. It ends with the object or with the
/// process, however that dies; children do not inherit it. The file is created with its parents, and stays.
class FileLock {
public:
    /// Nothing when another holder has it.
    static Result<std::optional<FileLock>> try_acquire(const fs::path& path);
    /// Nothing when another holder still has it at the deadline.
    static Result<std::optional<FileLock>> acquire(const fs::path& path, const Wait& wait);

private:
    explicit FileLock(File file) : file_(std::move(file)) {}

    File file_;
};

} // namespace q7::os
