#pragma once

// Removes, switches and locks the content of an instance. An item is named by its path below the game folder.

#include "q7-store/instances.hpp"

namespace q7::content {

/// A recorded file that is already gone is no error. The store keeps its copy: other instances may link to it.
Result<void> remove_content(store::InstanceStore& instances, std::string_view id, std::string_view file);

/// Renames the file to or from ".disabled", but never over another. A folder is refused with `folderToggle`.
Result<void> set_content_enabled(store::InstanceStore& instances, std::string_view id, std::string_view file,
                                 bool enabled);

/// Only recorded content can be locked.
Result<void> set_content_locked(store::InstanceStore& instances, std::string_view id, std::string_view file,
                                bool locked);

// For use inside `InstanceStore::change`, which saves the record.

/// Null when `file` is not recorded under exactly that name.
InstalledContent* find_content_entry(Instance& instance, std::string_view file);
/// Deletes the file of `instance.content[index]`, and gives the entry that it took out.
Result<InstalledContent> remove_content_entry(const fs::path& game_dir, Instance& instance, std::size_t index);
Result<void> set_file_enabled(const fs::path& game_dir, InstalledContent& entry, bool enabled);

/// Where the entry's file lies. An entry that is switched off may be recorded with or without the ".disabled".
fs::path toggle_disabled_name(const fs::path& game_dir, const InstalledContent& entry);

/// "a file with that name already exists"
ErrorInfo name_taken_error(const fs::path& path);

} // namespace q7::content
