/*
 * Moves and copies entries between an instance's folder and the common one without losing content.
 * `merge_into_common` is the one that empties its source: it moves, drops or renames each
 * top-level entry, and an original is deleted only after `is_identical` has compared it with what
 * stays. `copy_folder` and `copy_newer` leave the source alone. Files are compared by digest in
 * `same_content`, where an unreadable file counts as different, so that doubt ends in keeping
 * both.
 */
#include "q7-store/shared/merge.hpp"

#include "q7-net/hash.hpp"
#include "q7-os/links.hpp"
#include "q7-os/tree.hpp"
#include "q7-os/wait.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::store {
namespace {

/// Some file systems keep modification times no finer than this.
constexpr auto time_tolerance = 1s;

/// Whether `b` holds everything that `a` does, and nothing else, so that `a` can go without loss.
Result<bool> is_identical(const fs::path& a, const fs::path& b, const std::stop_token& stop)
{
    TRY(os::check_stop(stop));
    const auto info = TRY(os::link_info(a));
    if (info.kind != TRY(os::link_info(b)).kind) {
        return false;
    }
    if (info.is_symlink()) {
        // Links are compared by the target they name and are not followed.
        return TRY(os::read_link(a)) == os::read_link(b);
    }
    if (!info.is_dir()) {
        // An entry that is neither file, folder nor link counts as different, so it is not deleted
        // as a duplicate.
        return info.is_file() && same_content(a, b);
    }
    const auto in_a = TRY(os::list_dir(a));
    const auto in_b = TRY(os::list_dir(b));
    // A missing or extra name on either side settles it before any file is hashed.
    if (!std::ranges::equal(in_a, in_b, {}, &os::DirEntry::name, &os::DirEntry::name)) {
        return false;
    }
    for (const auto& entry : in_a) {
        if (!TRY(is_identical(entry.path, b / entry.name, stop))) {
            return false;
        }
    }
    return true;
}

/// Between file systems the entry is copied, and deleted only once the copy is seen to be complete.
Result<void> move_entry(const os::DirEntry& entry, const fs::path& target, const std::stop_token& stop)
{
    auto renamed = os::rename_path(entry.path, target);
    if (renamed) {
        return {};
    }
    if (entry.info.is_dir()) {
        TRY(copy_folder(entry.path, target, stop));
    } else if (entry.info.is_file()) {
        TRY(os::copy_regular_file(entry.path, target, stop));
    }
    // A link is not copied above, so a failed rename leaves its target name free and ends here
    // with the rename's own error.
    if (!os::name_taken(target) || !TRY(is_identical(entry.path, target, stop))) {
        return renamed.error().with_detail("path", entry.path);
    }
    return os::remove_tree(entry.path, stop);
}

std::string free_name(const fs::path& dir, const os::DirEntry& entry, std::string_view instance_id)
{
    const std::string_view name = entry.name;
    // The search starts at 1 so that a leading dot does not begin an extension. For the instance
    // "abc", the file "pack.v2.zip" becomes "pack (abc).v2.zip", then "pack (abc 2).v2.zip" if
    // that is taken; a folder "pack.v2" becomes "pack.v2 (abc)".
    const auto stem = entry.info.is_dir() ? name : name.substr(0, name.find('.', 1));
    const auto extension = name.substr(stem.size());
    auto candidate = fmt::format("{} ({}){}", stem, instance_id, extension);
    for (unsigned number = 2; os::name_taken(dir / candidate); ++number) {
        candidate = fmt::format("{} ({} {}){}", stem, instance_id, number, extension);
    }
    return candidate;
}

bool is_outdated(const fs::path& copy, const os::DirEntry& original)
{
    const auto info = os::file_info(copy);
    // A missing copy is outdated. An original of 12:00:00.7 against a copy of 12:00:00 is within
    // the tolerance and is not even hashed.
    return !info || (original.info.modified > info->modified + time_tolerance && !same_content(original.path, copy));
}

} // namespace

bool same_content(const fs::path& a, const fs::path& b)
{
    const auto first = net::hash_file(a);
    const auto second = net::hash_file(b);
    return first && second && first->hashes == second->hashes;
}

Result<std::uint64_t> copy_folder(const fs::path& from, const fs::path& to, const std::stop_token& stop)
{
    return TRY(os::copy_tree(from, to, {.keep_links = true, .stop = stop})).files;
}

Result<std::uint64_t> copy_newer(const fs::path& from, const fs::path& to, const std::stop_token& stop)
{
    if (!os::path_exists(from)) {
        return 0;
    }
    const auto is_wanted = [&](const os::TreeEntry& entry) {
        // Only files are judged by date and content; whatever else the walk meets is let through.
        return !entry.info.is_file() || is_outdated(to / entry.relative, entry);
    };
    const os::CopyOptions options{.include = is_wanted, .stop = stop};
    return TRY(os::copy_tree(from, to, options)).files;
}

Result<SharedChange> merge_into_common(const fs::path& own, const fs::path& common, std::string_view instance_id,
                                       const std::stop_token& stop)
{
    SharedChange change;
    // The list is complete before the first move changes the folder. After a failure the entries
    // already moved stay in `common`, and a repeated call takes up the rest.
    const auto entries = TRY(os::list_dir(own));
    for (const auto& entry : entries) {
        if (const auto namesake = common / entry.name; !os::name_taken(namesake)) {
            TRY(move_entry(entry, namesake, stop));
            ++change.moved;
        } else if (TRY(is_identical(entry.path, namesake, stop))) {
            TRY(os::remove_tree(entry.path, stop));
            ++change.same;
        } else {
            const auto name = free_name(common, entry, instance_id);
            TRY(move_entry(entry, common / name, stop));
            change.renamed.emplace_back(entry.name, name);
        }
    }
    return change;
}

} // namespace q7::store
