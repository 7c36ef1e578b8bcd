/*
 * Keeps one crash record per instance as a JSON file in the instance's folder. The changing
 * functions load the record, alter it and save it as one step under a single mutex shared by all
 * instances, while plain loads take no lock. The time of the crash serves as its identity, so a
 * late change meant for an older crash does not land on a newer one.
 */
#include "q7-diag/last_crash.hpp"

#include "q7-base/log.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"

#include <mutex>

namespace q7::diag {

namespace {

// Recursive because update_last_crash and change_or_restore_last_crash call save_last_crash, which
// locks again on the same thread; a plain mutex would deadlock there.
std::recursive_mutex writers;

} // namespace

fs::path last_crash_path(const DataPaths& paths, std::string_view id)
{
    return paths.instance_dir(id) / "last-crash.json";
}

std::optional<LastCrash> load_last_crash(const DataPaths& paths, std::string_view id)
{
    const auto path = last_crash_path(paths, id);
    auto crash = os::read_json_file<LastCrash>(path);
    return crash ? std::optional(std::move(*crash)) : std::nullopt;
}

Result<void> save_last_crash(const DataPaths& paths, std::string_view id, const LastCrash& crash)
{
    const std::scoped_lock lock(writers);
    return os::write_json_file(last_crash_path(paths, id), crash);
}

Result<void> update_last_crash(const DataPaths& paths, std::string_view id,
                               const std::function<bool(LastCrash&)>& change)
{
    // Loaded again under the lock: a record read before may since have been dismissed or replaced.
    const std::scoped_lock lock(writers);
    auto crash = load_last_crash(paths, id);
    if (!crash || !change(*crash)) {
        return {};
    }
    return save_last_crash(paths, id, *crash);
}

Result<void> change_last_crash(const DataPaths& paths, std::string_view id, Timestamp at,
                               const std::function<void(LastCrash&)>& change)
{
    return update_last_crash(paths, id, [&](LastCrash& crash) {
        if (crash.at != at) {
            // False makes update_last_crash return success without writing the file.
            return false;
        }
        change(crash);
        return true;
    });
}

Result<void> change_or_restore_last_crash(const DataPaths& paths, std::string_view id, const LastCrash& copy,
                                          const std::function<void(LastCrash&)>& change)
{
    const std::scoped_lock lock(writers);
    // A missing or unreadable record becomes `copy`, which then passes the time check by itself
    // and is written back.
    auto crash = load_last_crash(paths, id).value_or(copy);
    if (crash.at != copy.at) {
        return {};
    }
    change(crash);
    return save_last_crash(paths, id, crash);
}

void remove_last_crash(const DataPaths& paths, std::string_view id)
{
    // Without the lock, a change under way could save its loaded record after the removal and
    // bring it back.
    const std::scoped_lock lock(writers);
    log::if_failed(os::remove_file_if_exists(last_crash_path(paths, id)), "last crash not removed");
}

std::string exit_code_text(std::optional<std::int32_t> code)
{
    return code ? fmt::format("Some({})", *code) : "None";
}

} // namespace q7::diag
