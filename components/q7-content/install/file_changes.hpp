#pragma once

#include "q7-store/objects.hpp"

#include <vector>

namespace q7::content {

/// Changes to an instance's files that are all taken back unless they are kept.
class FileChanges {
public:
    FileChanges() = default;
    FileChanges(const FileChanges&) = delete;
    FileChanges& operator=(const FileChanges&) = delete;
    ~FileChanges() { undo(); }

    /// Links the object to `path`, which must be free.
    Result<void> place(const store::ObjectStore& objects, const Sha1& sha1, const fs::path& path);
    /// Frees the name at once; the file itself is deleted by `keep`. A missing one is fine.
    Result<void> remove(const fs::path& path);

    void keep();
    void undo();

private:
    struct Change {
        fs::path path;
        /// Where a removed file waits; empty for a placed one.
        fs::path aside;
    };

    std::vector<Change> changes_;
};

} // namespace q7::content
