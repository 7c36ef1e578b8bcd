/*
 * Walks, removes and copies whole folders, and keeps scratch folders that clean up after
 * themselves. Copying is a visitor run by `walk_tree`, whose answer decides whether a folder is
 * entered. Removal has its own recursion, since it needs the content gone before the folder and
 * must go on after a failure. A scratch folder is removed through `remove_tree` unless `move_to`
 * has succeeded.
 */
#include "q7-os/tree.hpp"

#include "q7-os/atomic_write.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/links.hpp"
#include "q7-os/wait.hpp"

#include <algorithm>

namespace q7::os {
namespace {

// `prefix` is empty at the root and ends in "/" below it: "b/" and "z" give "b/z".
Result<void> walk_below(const fs::path& dir, const std::string& prefix, const TreeVisitor& visit,
                        const std::stop_token& stop)
{
    auto children = TRY(list_dir(dir));
    for (auto& child : children) {
        TRY(check_stop(stop));
        // Built before `child` is moved from in the next line.
        auto relative = prefix + child.name;
        const TreeEntry entry{std::move(child), std::move(relative)};
        if (TRY(visit(entry)) == Walk::onward && entry.info.is_dir()) {
            TRY(walk_below(entry.path, entry.relative + '/', visit, stop));
        }
    }
    return {};
}

// Keeps the first failure but still tries the other children. A stop or an unreadable folder
// returns at once.
Result<void> remove_entry(const fs::path& path, const FileInfo& info, const std::stop_token& stop)
{
    if (!info.is_dir()) {
        return remove_file_if_exists(path);
    }
    Result<void> outcome;
    const auto children = TRY(list_dir_if_exists(path));
    for (const auto& child : children) {
        TRY(check_stop(stop));
        // The removal runs whatever `outcome` holds; the result is stored only while there was no
        // failure yet.
        if (auto removed = remove_entry(child.path, child.info, stop); outcome) {
            outcome = std::move(removed);
        }
    }
    // After a failure the folder can't be empty, so removing it would only hide the real cause.
    return outcome ? remove_empty_dir(path) : outcome;
}

} // namespace

bool is_within(const fs::path& path, const fs::path& dir)
{
    const auto inner = real_path(path);
    const auto outer = real_path(dir);
    // Compares path components, not text: "/a/bc" is not within "/a/b". Reaching the end of
    // `outer` means all of it matched, so a folder is within itself.
    return std::ranges::mismatch(outer, inner).in1 == outer.end();
}

Result<void> walk_tree(const fs::path& root, const TreeVisitor& visit, const std::stop_token& stop)
{
    return walk_below(root, {}, visit, stop);
}

Result<void> remove_tree(const fs::path& path, const std::stop_token& stop)
{
    // With a closing "/" the system would look through a link.
    const auto name = path.has_filename() ? path : path.parent_path();
    const auto info = link_info(name);
    // Looks at the link itself, so a dangling link is still found and removed.
    if (failed_with(info, ErrorCode::not_found)) {
        return {};
    }
    return remove_entry(name, TRY(info), stop);
}

Result<CopyTotals> copy_tree(const fs::path& from, const fs::path& to, const CopyOptions& options)
{
    // A missing source fails here, before `to` is created.
    TRY(file_info(from));
    // Otherwise the walk could come upon its own copies.
    if (is_within(to, from)) {
        return ErrorInfo(ErrorCode::io, "can't copy a folder into itself").with_detail("path", to);
    }
    TRY(create_dirs(to));
    CopyTotals totals;
    const auto copy_entry = [&](const TreeEntry& entry) -> Result<Walk> {
        // Asked before anything is made, so a folder left out leaves no empty folder behind.
        if (options.include && !options.include(entry)) {
            return Walk::skip;
        }
        const auto target = to / entry.relative;
        if (entry.info.is_dir()) {
            TRY(create_dirs(target));
        } else if (entry.info.is_file()) {
            totals.bytes += TRY(copy_regular_file(entry.path, target, options.stop));
            ++totals.files;
        } else if (entry.info.is_symlink() && options.keep_links) {
            TRY(os::create_symlink(TRY(read_link(entry.path)), target));
        }
        // Sockets, devices and unwanted links end up here without being copied or counted.
        return Walk::onward;
    };
    TRY(walk_tree(from, copy_entry, options.stop));
    return totals;
}

ScratchDir::ScratchDir(fs::path path) : path_(std::move(path)) {}

// Empties the other path, so that only one of the two destructors removes the folder.
ScratchDir::ScratchDir(ScratchDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ScratchDir::~ScratchDir()
{
    if (!path_.empty()) {
        // A destructor can't report a failure, so it is dropped.
        std::ignore = remove_tree(path_);
    }
}

Result<ScratchDir> ScratchDir::create(const fs::path& parent, std::string_view prefix)
{
    TRY(create_dirs(parent));
    while (true) {
        auto path = parent / (std::string(prefix) + part_name_end());
        // False means the name is taken; the loop then tries another. Real failures leave through
        // `TRY`.
        if (TRY(create_new_dir(path))) {
            return ScratchDir(std::move(path));
        }
    }
}

Result<void> ScratchDir::move_to(const fs::path& target)
{
    TRY(rename_no_replace(path_, target));
    // Cleared only after the rename succeeded. If it fails, the destructor still removes the
    // folder.
    path_.clear();
    return {};
}

} // namespace q7::os
