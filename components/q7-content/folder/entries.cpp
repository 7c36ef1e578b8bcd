/*
 * Removes, switches and locks the content of an instance, both items recorded in its list and
 * files that merely lie in its folder. Removing and switching first load the instance to see which
 * case applies: unrecorded files are handled on disk alone, recorded ones inside
 * `instances.change`. There the entry is looked up again, since the list may have changed since
 * the first look. Disk work comes before the change to the entry, so a failed rename or removal
 * leaves the entry as it was.
 */
#include "q7-content/folder/entries.hpp"

#include "q7-content/folder/listing.hpp"
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"

#include <algorithm>

namespace q7::content {
namespace {

Result<void> rename_content(const fs::path& from, const fs::path& to)
{
    if (os::name_taken(to)) {
        return name_taken_error(to);
    }
    // Refuses to overwrite as well, which covers a file that appears under the new name after the
    // check above.
    if (const auto renamed = os::rename_no_replace(from, to); !renamed) {
        return renamed.error().with_detail("path", from).with_detail("to", to);
    }
    return {};
}

Result<void> set_local_file_enabled(const LocalFile& file, bool enabled)
{
    if (file.is_dir) {
        return ErrorInfo(ErrorCode::unsupported, "folders can't be switched off here — remove or move them instead")
            .with_detail("reason", "folderToggle");
    }
    return file.enabled == enabled ? Result<void>()
                                   : rename_content(file.path, switched_name(file.path.native(), enabled));
}

} // namespace

Result<void> remove_content(store::InstanceStore& instances, std::string_view id, std::string_view file)
{
    const auto game_dir = instances.game_dir(id);
    auto before = TRY(instances.load(id));
    if (!find_content_entry(before, file)) {
        // An unrecorded item may be a folder, hence the removal of a whole tree.
        return os::remove_tree(TRY(find_content_file(game_dir, before, file)).path);
    }
    return instances.change(id, [&](Instance& instance) -> Result<void> {
        // If the entry has vanished since the first look, there is nothing left to do and the call
        // succeeds.
        if (const auto* entry = find_content_entry(instance, file)) {
            TRY(remove_content_entry(game_dir, instance, entry - instance.content.data()));
        }
        return {};
    });
}

Result<void> set_content_enabled(store::InstanceStore& instances, std::string_view id, std::string_view file,
                                 bool enabled)
{
    const auto game_dir = instances.game_dir(id);
    auto before = TRY(instances.load(id));
    if (!find_content_entry(before, file)) {
        return set_local_file_enabled(TRY(find_content_file(game_dir, before, file)), enabled);
    }
    return instances.change(id, [&](Instance& instance) -> Result<void> {
        if (auto* entry = find_content_entry(instance, file)) {
            return set_file_enabled(game_dir, *entry, enabled);
        }
        // The entry has gone in the meantime, so the item is now treated as an unrecorded file.
        return set_local_file_enabled(TRY(find_content_file(game_dir, instance, file)), enabled);
    });
}

Result<void> set_content_locked(store::InstanceStore& instances, std::string_view id, std::string_view file,
                                bool locked)
{
    return instances.change(id, [&](Instance& instance) -> Result<void> {
        auto* entry = find_content_entry(instance, file);
        // The lock is stored in the entry, so a file without one cannot be locked.
        if (!entry) {
            return content_not_found(file);
        }
        entry->locked = locked;
        return {};
    });
}

// The pointer leads into `instance.content` and must not be used after entries are added or
// erased.
InstalledContent* find_content_entry(Instance& instance, std::string_view file)
{
    const auto found =
        std::ranges::find_if(instance.content, [&](const auto& entry) { return entry.file.str() == file; });
    return found == instance.content.end() ? nullptr : &*found;
}

Result<InstalledContent> remove_content_entry(const fs::path& game_dir, Instance& instance, std::size_t index)
{
    if (index >= instance.content.size()) {
        return ErrorInfo(ErrorCode::not_found, "item not found").with_detail("index", index);
    }
    // Copied before the erase, which destroys the original, so that the caller still learns what
    // was removed. A file that is already missing is no error.
    auto entry = instance.content[index];
    TRY(os::remove_file_if_exists(toggle_disabled_name(game_dir, entry)));
    instance.content.erase(instance.content.begin() + index);
    return entry;
}

Result<void> set_file_enabled(const fs::path& game_dir, InstalledContent& entry, bool enabled)
{
    if (entry.enabled == enabled) {
        return {};
    }
    // Done before the disk is touched, so a name that is refused leaves the file where it is.
    auto file = TRY(normalize_rel_path(switched_name(entry.file.str(), enabled)));
    const auto from = toggle_disabled_name(game_dir, entry);
    const auto to = game_dir / file;
    // The player may have renamed the file already. Then either its current path is the wanted
    // one, or the old name is free and a file has the new name. In both cases only the entry has
    // to catch up, and a rename would fail.
    const bool switched_by_hand = from == to || (!os::name_taken(from) && os::is_file(to));
    if (!switched_by_hand) {
        TRY(rename_content(from, to));
    }
    entry.file = std::move(file);
    entry.enabled = enabled;
    return {};
}

// Finds where the entry's file really is. An enabled entry is taken at its recorded path. A
// disabled one is expected under the switched-off name, unless only the recorded path exists; when
// neither exists, the switched-off name is returned.
fs::path toggle_disabled_name(const fs::path& game_dir, const InstalledContent& entry)
{
    auto recorded = game_dir / entry.file;
    fs::path switched_off = switched_name(recorded.native(), false);
    return entry.enabled || (os::path_exists(recorded) && !os::path_exists(switched_off)) ? recorded : switched_off;
}

ErrorInfo name_taken_error(const fs::path& path)
{
    return ErrorInfo(ErrorCode::other, "a file with that name already exists").with_detail("path", path);
}

} // namespace q7::content
