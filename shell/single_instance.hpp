#pragma once

#include "q7-base/error.hpp"
#include "q7-os/descriptor.hpp"
#include "q7-os/file_lock.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace q7::shell {

/// The place of the one launcher that a user runs: a lock, which dies with the process however that ends, and a socket
/// on which later starts hand over their command lines.
class SingleInstance {
public:
    using Arguments = std::vector<std::string>;

    struct Patience {
        /// For the socket of a launcher that has only just taken the lock, or for the lock of one that has stopped
        /// answering as it ends. While it answers that it is ending, a start waits for its lock however long that is.
        std::chrono::milliseconds to_connect = std::chrono::seconds(1);
        std::chrono::milliseconds to_deliver = std::chrono::seconds(10);
    };

    /// `$XDG_RUNTIME_DIR`, else a folder in the temporary directory that only this user can enter.
    static Result<std::filesystem::path> default_folder();

    /// Makes this process the first launcher, or else hands `arguments` to the one that is and gives nothing.
    /// A hand-over that fails is logged; an error means that `folder` is of no use to anyone.
    static Result<std::optional<SingleInstance>> claim_or_forward(const std::filesystem::path& folder,
                                                                  const Arguments& arguments, const Patience& patience);

    static bool is_claimed(const std::filesystem::path& folder);

    /// Passes on the command line of every later start until `ending`, beginning with those that are already waiting.
    /// From then on until `stop`, it tells each later start to wait for the lock, so that the start becomes the
    /// launcher once this one has ended; after `stop` they look for the lock on their own.
    void serve(const std::function<void(Arguments)>& on_start, const std::stop_token& ending,
               const std::stop_token& stop);

private:
    SingleInstance(os::FileLock lock, os::Descriptor listener);

    os::FileLock lock_;
    os::Descriptor listener_;
};

} // namespace q7::shell
