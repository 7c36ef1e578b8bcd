#pragma once

#include "q7-base/error.hpp"
#include "q7-os/files.hpp"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

/// Whole folders. No link below the root is ever followed. A stop fails with `ErrorInfo::stopped()`.
namespace q7::os {

/// Whether `path` is `dir` or lies below it, once links are resolved. Neither need exist.
bool is_within(const fs::path& path, const fs::path& dir);

struct TreeEntry : DirEntry {
    /// From the root of the walk, joined with "/".
    std::string relative;
};

/// What to do after a visit. `skip` leaves out the content of the folder just visited.
enum class Walk { onward, skip };

using TreeVisitor = std::function<Result<Walk>(const TreeEntry&)>;

/// Visits all below `root`, depth first and by name, a folder before its content. The first failure ends the walk.
Result<void> walk_tree(const fs::path& root, const TreeVisitor& visit, const std::stop_token& stop = {});

/// Removes a folder with its content, a file or a link. A missing one is fine. Goes on after a failure, and reports
/// the first.
Result<void> remove_tree(const fs::path& path, const std::stop_token& stop = {});

struct CopyOptions {
    /// False leaves the entry out, a folder with its content. Unset takes all.
    std::function<bool(const TreeEntry&)> include{};
    /// Makes each symbolic link again with the same text; otherwise links are left out.
    bool keep_links = false;
    std::stop_token stop{};
};

struct CopyTotals {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

/// Copies the folders and regular files below `from` into `to`, each as `copy_regular_file` does. Refuses a `to`
/// inside `from`. After a failure what was copied stays.
Result<CopyTotals> copy_tree(const fs::path& from, const fs::path& to, const CopyOptions& options = {});

/// A folder to build something in, removed with its content unless it was moved into place.
class ScratchDir {
public:
    /// Creates "<prefix><process id>-<n>.part" in `parent`, and `parent` when it is missing.
    static Result<ScratchDir> create(const fs::path& parent, std::string_view prefix);

    ScratchDir(ScratchDir&& other) noexcept;
    ScratchDir& operator=(ScratchDir&&) = delete;
    ~ScratchDir();

    const fs::path& path() const { return path_; }
    /// Renames the folder to `target`, which must not exist, and keeps it.
    Result<void> move_to(const fs::path& target);

private:
    explicit ScratchDir(fs::path path);

    fs::path path_;
};

} // namespace q7::os
