#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <functional>
#include <stop_token>
#include <string>

namespace q7::archive {

enum class TarKind { file, directory, symlink, hard_link, other };

struct TarEntry {
    /// Bytes as stored, unchecked.
    std::string name;
    TarKind kind = TarKind::other;
    os::Mode mode = 0;
    /// A symbolic link's text, or the name of the entry that a hard link repeats.
    std::string link;
    /// Hands a file's content to a sink. Callable once, during the visit; content that is not asked for is skipped.
    std::function<Result<void>(const os::ByteSink&)> stream;

    bool is_executable() const;
    /// Streams the content into a part file that then replaces `target`; missing parents are created.
    Result<void> extract(const fs::path& target, os::Mode target_mode) const;
};

/// Visits the entries of a gzip-compressed tar file in order, in one pass. The first failure ends it; a damaged or
/// cut archive has the code io and the detail `path`.
Result<void> read_tar_gz(const fs::path& path, const std::function<Result<void>(const TarEntry&)>& visit,
                         const std::stop_token& stop = {});

} // namespace q7::archive
