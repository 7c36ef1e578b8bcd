/*
 * Finds and deletes unfinished files and scratch folders. One function walks the whole data folder
 * and judges each entry by its name and, for folders, by the place it lies in; the other looks
 * only at the files beside one target. Failures are logged and not returned, so clearing up does
 * not stop the caller.
 */
#include "q7-store/leftovers.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"

#include <algorithm>
#include <array>

namespace q7::store {
namespace {

/// Relative to the data folder, joined with "/"; "*" stands for any one name.
constexpr std::string_view saves_place = "instances/*/minecraft/saves";

/// Where the scratch folders are made that things are built in before they are renamed into place. Of the same
/// names anywhere else, none is ours.
struct ScratchPlace {
    std::string_view parent;
    std::string_view prefix;
};
constexpr std::array scratch_places{
    ScratchPlace{"instances", ".importing-"}, ScratchPlace{saves_place, ".staged-"},
    ScratchPlace{"store/tmp", "content-"},    ScratchPlace{"store/tmp", "gateway-"},
    ScratchPlace{"tmp", "import-"},           ScratchPlace{"tmp/packs", "pack-"},
};

// Compares the parent of `entry` with `place` name by name, and both must have equally many names.
// "instances/a/minecraft/saves/.staged-1" lies in the saves place because "a" meets the "*".
bool lies_in(const os::TreeEntry& entry, std::string_view place)
{
    const auto parent = text::rsplit_once(entry.relative, "/");
    return std::ranges::equal(
        text::split(parent ? parent->first : "", "/"), text::split(place, "/"),
        [](std::string_view name, std::string_view wanted) { return wanted == "*" || name == wanted; });
}

bool is_leftover(const os::TreeEntry& entry)
{
    if (!entry.info.is_dir()) {
        return os::is_abandoned_part(entry.name);
    }
    return std::ranges::any_of(scratch_places, [&](const ScratchPlace& place) {
        return lies_in(entry, place.parent) && os::is_abandoned_scratch(entry.name, place.prefix);
    });
}

} // namespace

void clear_leftovers(const DataPaths& paths, const std::stop_token& stop)
{
    const auto walked = os::walk_tree(
        paths.home(),
        [](const os::TreeEntry& entry) -> Result<os::Walk> {
            if (is_leftover(entry)) {
                // A failed removal is logged and the walk goes on. The folder is skipped either
                // way, so its contents are not judged one by one.
                log::if_failed(os::remove_tree(entry.path), "clearing what a stopped launcher left");
                return os::Walk::skip;
            }
            // This skips the worlds, not the saves folder itself. It comes after the test above,
            // so a staged folder among the worlds is still removed.
            return entry.info.is_dir() && lies_in(entry, saves_place) ? os::Walk::skip : os::Walk::onward;
        },
        stop);
    log::if_failed(walked, "looking for what a stopped launcher left");
}

void clear_leftovers_beside(const fs::path& target)
{
    const auto listed = os::list_dir(target.parent_path());
    // `if_failed` gives false once it has logged an error, and there is then no list to go
    // through.
    if (!log::if_failed(listed, "looking for what a stopped launcher left")) {
        return;
    }
    for (const auto& entry : *listed) {
        if (!entry.info.is_dir() && os::is_abandoned_part(entry.name, target.filename().native())) {
            log::if_failed(os::remove_file(entry.path), "clearing what a stopped launcher left");
        }
    }
}

} // namespace q7::store
