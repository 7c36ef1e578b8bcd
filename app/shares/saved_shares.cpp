/*
 * Keeps the list of shares in a JSON file and changes it by loading, editing and writing it back
 * as one step under a lock. Plain loading takes no lock, so its result may be out of date by the
 * time it is used.
 */
#include "app/shares/saved_shares.hpp"

#include "q7-os/file_lock.hpp"
#include "q7-os/json_file.hpp"

namespace q7::app {
namespace {

constexpr auto lock_patience = 10s;

Result<os::FileLock> lock_saved_shares(const fs::path& data_home)
{
    // The lock has a file of its own because each save replaces `shares.json`, and a lock on the
    // replaced file would no longer hold anyone back.
    const auto path = os::path_with_suffix(saved_shares_path(data_home), ".lock");
    auto lock = TRY(os::FileLock::acquire(path, os::Wait::at_most(lock_patience)));
    if (!lock) {
        return ErrorInfo(ErrorCode::other, "the list of shares is in use").with_detail("path", path);
    }
    return std::move(*lock);
}

} // namespace

fs::path saved_shares_path(const fs::path& data_home)
{
    return data_home / "shares.json";
}

SavedShares load_saved_shares(const fs::path& data_home)
{
    const auto path = saved_shares_path(data_home);
    const auto text = os::read_file_if_exists(path);
    if (!text || !*text) {
        return {};
    }
    auto saved = json::parse<SavedShares>(**text, path.native());
    if (!saved) {
        (void)os::rename_path(path, os::path_with_suffix(path, ".bad"));
        return {};
    }
    return std::move(*saved);
}

Result<void> change_saved_shares(const fs::path& data_home, const std::function<void(SavedShares&)>& change)
{
    // Held until the function returns, so no other change can slip in between the load and the
    // write.
    const auto lock = TRY(lock_saved_shares(data_home));
    auto saved = load_saved_shares(data_home);
    change(saved);
    return os::write_json_file(saved_shares_path(data_home), saved, os::mode_private);
}

} // namespace q7::app
