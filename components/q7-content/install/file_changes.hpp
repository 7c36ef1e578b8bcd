#pragma once

#include "q7-store/instances.hpp"
#include "q7-store/objects.hpp"

#include <vector>

namespace q7::content {

/// Changes to an instance's files that are all taken back unless they are kept. Each is first written to a journal in
/// the instance's folder, so that a launcher killed before the record names them leaves them for the next start to
/// settle: see `settle_unfinished_changes`.
class FileChanges {
public:
    FileChanges(const store::InstanceStore& instances, std::string_view instance_id);
    FileChanges(const FileChanges&) = delete;
    FileChanges& operator=(const FileChanges&) = delete;
    ~FileChanges() { undo(); }

    /// Links the object to `path`, which must be free.
    Result<void> place(const store::ObjectStore& objects, const Sha1& sha1, const fs::path& path);
    /// Frees the name at once; the file itself is deleted by `keep`. A missing one is fine.
    Result<void> remove(const fs::path& path);

    void keep();
    void undo();
    /// Leaves the files and the journal as they are, as a launcher that is killed does.
    void abandon();

    struct Change {
        /// Relative to the game folder.
        std::string path;
        /// Where a removed file waits; empty for a placed one.
        std::string aside;
        /// Of a placed file.
        std::string sha1;
    };

private:
    Result<void> note(Change change);
    void finish();

    fs::path game_dir_;
    fs::path journal_;
    std::vector<Change> changes_;
};

/// Puts back, as their records say, the instances whose files a launcher that has ended was changing: changes that the
/// record names are kept and the files they replaced deleted; others are taken back. Those of a launcher that still
/// runs are left alone.
void settle_unfinished_changes(store::InstanceStore& instances);

} // namespace q7::content
