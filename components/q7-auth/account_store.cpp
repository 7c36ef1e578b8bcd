/*
 * Reads the account list from its JSON file on each call, and changes it by reading, editing and
 * writing back under a lock file. Plain reads take no lock. Each user's tokens have a lock file of
 * their own, so a long token refresh does not hold up changes to the list. Waits for a lock end
 * early once `quit_` is stopped.
 */
#include "q7-auth/account_store.hpp"

#include "q7-base/log.hpp"
#include "q7-os/json_file.hpp"

namespace q7::auth {
namespace {

constexpr std::string_view file_name = "accounts.json";
constexpr std::uint32_t format_version = 1;
constexpr Duration store_patience = 20s;
/// Longer than a refresh with all its retries.
constexpr Duration tokens_patience = 90s;

Accounts seeded_from(const fs::path& settings_file)
{
    Accounts accounts{.version = format_version};
    // An unreadable settings file counts as an empty nickname, which `new_guest_account` refuses,
    // so the list then starts out empty.
    const auto settings = os::read_json_file(settings_file).value_or(json::Value());
    if (auto guest = new_guest_account(settings["nick"].text().value_or(""))) {
        accounts.add_guest(std::move(*guest));
    }
    return accounts;
}

} // namespace

Result<Accounts> AccountStore::read() const
{
    auto accounts = os::read_json_file<Accounts>(home_ / file_name);
    // Only a missing file gives the starting list. Any other error is passed on, which stops
    // `change` before it writes.
    return failed_with(accounts, ErrorCode::not_found) ? seeded_from(home_ / "settings.json") : accounts;
}

Result<Accounts> AccountStore::change(const std::function<Result<void>(Accounts&)>& edit) const
{
    // Held from before the read until after the write. Otherwise two launchers could edit the same
    // old list, and the later write would undo the earlier one.
    const auto held = TRY(lock("accounts.lock", store_patience));
    auto accounts = TRY(read());
    TRY(edit(accounts));
    TRY(os::write_json_file(home_ / file_name, accounts));
    return accounts;
}

void AccountStore::note(Uid uid, const std::function<void(Entry&)>& update) const
{
    const auto changed = change([&](Accounts& accounts) -> Result<void> {
        if (auto* const account = accounts.find_account(q7id_account_id(uid))) {
            update(*account);
        }
        return {};
    });
    log::if_failed(changed, "KVN ID account not updated");
}

Result<os::FileLock> AccountStore::lock_tokens(Uid uid) const
{
    return lock("q7id-" + std::to_string(uid) + ".lock", tokens_patience);
}

Result<os::FileLock> AccountStore::lock(std::string_view name, Duration patience) const
{
    const auto path = home_ / "locks" / name;
    auto held = TRY(os::FileLock::acquire(path, os::Wait::at_most(patience, quit_)));
    // Running out of patience gives an empty result, not an error, and becomes a refusal here.
    if (!held) {
        return ErrorInfo::refusal("lockTimeout", "another launcher window is busy with this account — try again")
            .with_detail("lock", path);
    }
    return std::move(*held);
}

} // namespace q7::auth
