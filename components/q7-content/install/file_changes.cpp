#include "q7-content/install/file_changes.hpp"

#include "q7-base/log.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

namespace q7::content {

Result<void> FileChanges::place(const store::ObjectStore& objects, const Sha1& sha1, const fs::path& path)
{
    TRY(objects.place(sha1, path));
    changes_.push_back({.path = path});
    return {};
}

Result<void> FileChanges::remove(const fs::path& path)
{
    if (!os::is_file(path)) {
        return {};
    }
    // Hidden, and without the extension, so that neither the game nor a listing takes it for content.
    auto aside = path.parent_path() / (".replaced-" + os::unique_name());
    TRY(os::rename_path(path, aside));
    changes_.push_back({.path = path, .aside = std::move(aside)});
    return {};
}

void FileChanges::keep()
{
    for (const auto& change : std::exchange(changes_, {})) {
        if (!change.aside.empty()) {
            log::if_failed(os::remove_file(change.aside), "deleting a replaced file");
        }
    }
}

void FileChanges::undo()
{
    for (; !changes_.empty(); changes_.pop_back()) {
        const auto& [path, aside] = changes_.back();
        log::if_failed(aside.empty() ? os::remove_file(path) : os::rename_path(aside, path), "undoing an install");
    }
}

} // namespace q7::content
