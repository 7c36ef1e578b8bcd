/*
 * Places and removes files in an instance in a way that can be undone, even by a later run of the
 * program. Each step is written to a journal in the instance's folder before the file is touched,
 * and a removal only renames the file to a hidden name. keep deletes what was set aside, undo
 * reverses the steps, and both end by deleting the journal. settle_unfinished_changes finds
 * journals whose process has ended and, judging by the instance's record, completes or reverses
 * their steps.
 */
#include "q7-content/install/file_changes.hpp"

#include "q7-base/log.hpp"
#include "q7-base/record.hpp"
#include "q7-base/text.hpp"
#include "q7-net/file_sha1.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"

#include <algorithm>
#include <ranges>

namespace q7::content {

// The fields as the journal stores them. An empty `aside` marks a placed file, which has a `sha1`;
// a removed one has an `aside` and no `sha1`.
Q7_RECORD(FileChanges::Change, path, aside, sha1);

namespace {

constexpr std::string_view journal_prefix = ".content-changes-";

/// Whether the journal's name is that of a launcher that has ended.
bool is_abandoned_journal(std::string_view name)
{
    // The process id is what stands between the prefix and the last hyphen:
    // ".content-changes-4242-7" gives "4242-7" and then 4242. A name that doesn't parse is not
    // taken for a journal. If the id now belongs to another process, the journal waits.
    const auto rest = text::strip_prefix(name, journal_prefix);
    const auto counted = rest ? text::rsplit_once(*rest, "-") : std::nullopt;
    const auto pid = counted ? text::to_number<os::Pid>(counted->first) : std::nullopt;
    return pid && *pid > 0 && !os::process_exists(*pid);
}

/// Whether the record shows the changes as made: it names each placed file, or, when none was placed, no longer names
/// a removed one.
bool recorded(const Instance& instance, const std::vector<FileChanges::Change>& changes)
{
    const auto names = [&](const FileChanges::Change& change) {
        return std::ranges::any_of(instance.content, [&](const InstalledContent& entry) {
            return entry.file.str() == change.path && (change.sha1.empty() || entry.sha1 == change.sha1);
        });
    };
    const auto is_placed = [](const FileChanges::Change& change) { return change.aside.empty(); };
    // Placed files decide if there are any, because a file replaced under the same name is still
    // named by the record, and its removal would look as if it had not happened.
    if (std::ranges::any_of(changes, is_placed)) {
        return std::ranges::all_of(changes, [&](const auto& change) { return !is_placed(change) || names(change); });
    }
    return std::ranges::none_of(changes, names);
}

// Since the launcher was killed, the player or another program may have put a file of its own under either name.

Result<void> remove_if_still_placed(const fs::path& path, std::string_view sha1)
{
    // Other bytes under this name are not what the install placed, so they are left alone.
    if (net::file_sha1(path) != sha1) {
        return {};
    }
    return os::remove_file(path);
}

Result<void> put_back(const fs::path& aside, const fs::path& path)
{
    auto moved = os::rename_no_replace(aside, path);
    // Not passed on as an error, or the journal would remain and every start would fail on it
    // again. Both files are kept.
    if (!moved && os::failed_with(moved.error(), std::errc::file_exists)) {
        log::line("[q7] không đặt lại {}: tên đã có tệp khác; tệp cũ vẫn ở {}", path.native(), aside.native());
        return {};
    }
    return moved;
}

Result<void> settle(const fs::path& game_dir, const std::vector<FileChanges::Change>& changes, bool made)
{
    if (made) {
        for (const auto& change : changes) {
            if (!change.aside.empty()) {
                TRY(os::remove_file_if_exists(game_dir / change.aside));
            }
        }
        return {};
    }
    // Last step first: a new file may have the name of the one it replaced and has to go before
    // the old one can return.
    for (const auto& change : changes | std::views::reverse) {
        if (change.aside.empty()) {
            TRY(remove_if_still_placed(game_dir / change.path, change.sha1));
        } else if (os::is_file(game_dir / change.aside)) {
            // The file set aside may be missing, when the program ended between the note and the
            // rename or an earlier settling got this far. Then there is nothing to put back.
            TRY(put_back(game_dir / change.aside, game_dir / change.path));
        }
    }
    return {};
}

Result<void> settle_instance(store::InstanceStore& instances, const std::string& id)
{
    for (const auto& entry : TRY(os::list_dir(instances.instance_dir(id)))) {
        if (!is_abandoned_journal(entry.name)) {
            continue;
        }
        const auto changes = TRY(os::read_json_file<std::vector<FileChanges::Change>>(entry.path));
        // Under the instance's lock, so that nothing changes the files meanwhile. The record is saved as it is.
        TRY(instances.update(id, [&](Instance& instance) {
            // Read under the lock, so that the decision and the file changes rest on the same
            // record.
            const bool made = recorded(instance, changes);
            log::line("[q7] {} thay đổi tệp dở dang của {}", made ? "giữ" : "hoàn tác", id);
            return settle(instances.game_dir(id), changes, made);
        }));
        // Deleted last, so that settling that is cut short or fails is tried again at the next
        // call.
        TRY(os::remove_file(entry.path));
    }
    return {};
}

} // namespace

FileChanges::FileChanges(const store::InstanceStore& instances, std::string_view instance_id)
    : game_dir_(instances.game_dir(instance_id)),
      journal_(instances.instance_dir(instance_id) / (std::string(journal_prefix) + os::unique_name()))
{
}

// Writes the whole list anew before the step is carried out. If that fails, the step is dropped
// again and the caller must not touch the file, as nothing would tell a later run of it.
Result<void> FileChanges::note(Change change)
{
    changes_.push_back(std::move(change));
    auto written = os::write_json_file(journal_, changes_);
    if (!written) {
        changes_.pop_back();
    }
    return written;
}

Result<void> FileChanges::place(const store::ObjectStore& objects, const Sha1& sha1, const fs::path& path)
{
    TRY(note({.path = path.lexically_relative(game_dir_).generic_string(), .sha1 = sha1.str()}));
    if (auto placed = objects.place(sha1, path); !placed) {
        // The step didn't happen, so undo must not try to reverse it. The journal on disk can name
        // it until the next write or finish.
        changes_.pop_back();
        return placed.error();
    }
    return {};
}

Result<void> FileChanges::remove(const fs::path& path)
{
    // A file that is already gone counts as removed and gets no step.
    if (!os::is_file(path)) {
        return {};
    }
    // Hidden, and without the extension, so that neither the game nor a listing takes it for content.
    const auto aside = path.parent_path() / (".replaced-" + os::unique_name());
    TRY(note({.path = path.lexically_relative(game_dir_).generic_string(),
              .aside = aside.lexically_relative(game_dir_).generic_string()}));
    if (auto moved = os::rename_path(path, aside); !moved) {
        changes_.pop_back();
        return moved;
    }
    return {};
}

// To be called only when the record is saved, since the replaced files can't be brought back
// afterwards. A file that can't be deleted is logged and doesn't fail the install.
void FileChanges::keep()
{
    for (const auto& change : changes_) {
        if (!change.aside.empty()) {
            log::if_failed(os::remove_file(game_dir_ / change.aside), "deleting a replaced file");
        }
    }
    finish();
}

void FileChanges::undo()
{
    // From the last step to the first, so that a placed file frees its name before the replaced
    // one moves back. A step that fails is logged, and the others still run.
    for (; !changes_.empty(); changes_.pop_back()) {
        const auto& change = changes_.back();
        log::if_failed(change.aside.empty() ? os::remove_file(game_dir_ / change.path)
                                            : os::rename_path(game_dir_ / change.aside, game_dir_ / change.path),
                       "undoing an install");
    }
    finish();
}

void FileChanges::abandon()
{
    changes_.clear();
    // Without a name, finish leaves the journal on disk, where a later start finds it.
    journal_.clear();
}

void FileChanges::finish()
{
    changes_.clear();
    if (!journal_.empty()) {
        log::if_failed(os::remove_file_if_exists(journal_), "deleting the journal of an install");
    }
}

// A failure is logged and concerns one instance only; the others are still settled.
void settle_unfinished_changes(store::InstanceStore& instances)
{
    const auto listed = os::list_dir_if_exists(instances.paths().instances_dir());
    log::if_failed(listed, "looking for unfinished installs");
    for (const auto& entry : listed.value_or(std::vector<os::DirEntry>())) {
        if (entry.info.is_dir()) {
            log::if_failed(settle_instance(instances, entry.name), "settling an unfinished install");
        }
    }
}

} // namespace q7::content
