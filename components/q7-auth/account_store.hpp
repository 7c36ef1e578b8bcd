#pragma once

#include "q7-auth/accounts.hpp"
#include "q7-os/file_lock.hpp"

#include <functional>
#include <stop_token>

namespace q7::auth {

/// `accounts.json`, which several launchers may share. Nothing is kept in memory, and no secret is kept here.
class AccountStore {
public:
    explicit AccountStore(fs::path home, std::stop_token quit = {}) : home_(std::move(home)), quit_(std::move(quit)) {}

    /// Until the first change there is no file, and the player name of `settings.json` stands as the only guest.
    Result<Accounts> read() const;

    /// Reads, edits and writes under a lock that all launchers respect, and gives what was written. A damaged file is
    /// never written over: it fails every change.
    Result<Accounts> change(const std::function<Result<void>(Accounts&)>& edit) const;

    /// Writes what the service has told of a user into that account, if it is listed. A failure is only logged: the
    /// request that brought the news has succeeded all the same.
    void note(Uid uid, const std::function<void(Entry&)>& update) const;

    /// Keeps other threads and launchers from this user's tokens.
    Result<os::FileLock> lock_tokens(Uid uid) const;

private:
    Result<os::FileLock> lock(std::string_view name, Duration patience) const;

    fs::path home_;
    std::stop_token quit_;
};

} // namespace q7::auth
