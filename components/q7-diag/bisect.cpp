/*
 * Keeps the files that let a bisect be undone and its result be read later, and does the renames
 * that switch mods on and off. `write_bisect_snapshot` has to run before the first rename, as its
 * list is what `restore_bisect_snapshot` works from. The presence of the state file is the sign
 * that a restore is still due, so it is removed only after the renames have gone through. The
 * report is a separate file and plays no part in the restore.
 */
#include "q7-diag/bisect.hpp"

#include "q7-base/json.hpp"
#include "q7-base/text.hpp"
#include "q7-diag/mod_node.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"

#include <algorithm>

namespace q7::diag {

fs::path bisect_state_path(const DataPaths& paths, std::string_view id)
{
    return paths.instance_dir(id) / "bisect-state.json";
}

fs::path bisect_result_path(const DataPaths& paths, std::string_view id)
{
    return paths.instance_dir(id) / "bisect-result.json";
}

fs::path instance_mods_dir(const DataPaths& paths, std::string_view id)
{
    return paths.game_dir(id) / "mods";
}

std::vector<std::string> list_dir_names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : os::list_dir(dir).value_or(std::vector<os::DirEntry>{})) {
        names.push_back(text::to_valid_utf8(entry.name));
    }
    std::ranges::sort(names);
    return names;
}

Result<BisectSnapshot> write_bisect_snapshot(const DataPaths& paths, std::string_view id)
{
    // Without this the mods still switched off would be written down as not enabled, and no later
    // restore would bring them back. If the restore fails, the old state file stays and no new
    // snapshot replaces it.
    if (has_bisect_state(paths, id)) {
        TRY(restore_bisect_snapshot(paths, id));
    }
    BisectSnapshot snapshot{.at = now(), .names = list_dir_names(instance_mods_dir(paths, id)), .enabled = {}};
    std::ranges::copy_if(snapshot.names, std::back_inserter(snapshot.enabled), is_jar_name);
    // Whole or not at all: a torn state file would leave the mods switched off for good.
    TRY(os::write_json_file(bisect_state_path(paths, id), snapshot));
    return snapshot;
}

bool has_bisect_state(const DataPaths& paths, std::string_view id)
{
    // Only the presence of the file counts. One that can't be parsed still reports true, and the
    // restore then returns the error.
    return os::link_info(bisect_state_path(paths, id)).has_value();
}

Result<SnapshotRestore> restore_bisect_snapshot(const DataPaths& paths, std::string_view id)
{
    const auto state = bisect_state_path(paths, id);
    const auto text = TRY(os::read_file(state));
    const auto snapshot = json::parse<BisectSnapshot>(text, state.native());
    if (!snapshot) {
        return ErrorInfo::from_json(snapshot.error().message, state.native());
    }
    const auto mods = instance_mods_dir(paths, id);
    SnapshotRestore restore;
    for (const auto& name : snapshot->enabled) {
        const auto plain = mods / name;
        const auto off = os::path_with_suffix(plain, disabled_suffix);
        // A mod that is already on, or whose switched-off file is gone, is passed over. This lets
        // a restore that stopped halfway be run again: the files renamed the first time are simply
        // skipped.
        if (os::name_taken(plain) || !os::name_taken(off)) {
            continue;
        }
        if (auto renamed = os::rename_no_replace(off, plain); !renamed) {
            // Returning here leaves the state file in place, so the remaining mods can still be
            // switched on by a later call.
            return std::move(renamed.error()).with_detail("to", plain);
        }
        ++restore.renamed;
    }
    // The folder is listed after the renames, or each mod just switched on would count as a
    // mismatch.
    const auto now_names = list_dir_names(mods);
    const std::set<std::string> was(snapshot->names.begin(), snapshot->names.end());
    const std::set<std::string> is(now_names.begin(), now_names.end());
    // `set_difference` needs sorted input, which the sets provide. With a.jar and b.jar in the
    // snapshot and a.jar and c.jar in the folder, the result is c.jar, then b.jar.
    std::ranges::set_difference(is, was, std::back_inserter(restore.mismatched));
    std::ranges::set_difference(was, is, std::back_inserter(restore.mismatched));
    restore.identical = restore.mismatched.empty();
    (void)os::remove_file_if_exists(state);
    return restore;
}

std::optional<BisectReport> read_bisect_report(const DataPaths& paths, std::string_view id)
{
    const auto path = bisect_result_path(paths, id);
    auto report = os::read_json_file<BisectReport>(path);
    // A report that is missing and one that can't be read look the same to the caller.
    return report ? std::optional(std::move(*report)) : std::nullopt;
}

void write_bisect_report(const DataPaths& paths, std::string_view id, const BisectReport& report)
{
    (void)os::write_json_file(bisect_result_path(paths, id), report);
}

void remove_bisect_report(const DataPaths& paths, std::string_view id)
{
    (void)os::remove_file_if_exists(bisect_result_path(paths, id));
}

Result<void> set_mod_file_enabled(const fs::path& mods_dir, std::string_view file, bool enabled)
{
    const auto plain = mods_dir / file;
    const auto off = os::path_with_suffix(plain, disabled_suffix);
    const auto& from = enabled ? off : plain;
    const auto& to = enabled ? plain : off;
    // A mod that already is in the wanted state has no file under `from`, so asking for it again
    // gives an error and not a silent success.
    if (auto renamed = os::rename_no_replace(from, to); !renamed) {
        return std::move(renamed.error()).with_detail("to", to);
    }
    return {};
}

} // namespace q7::diag
