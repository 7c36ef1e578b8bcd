#pragma once

#include "q7-auth/identity.hpp"
#include "q7-base/record.hpp"

namespace q7::auth {

/// The number of a KVN ID user.
using Uid = std::uint64_t;

/// One account.
struct Entry {
    std::string id;
    AccountKind kind = AccountKind::guest;
    /// Of a KVN ID, these two are its game profile's, and empty until that is known.
    std::string nick;
    std::string uuid;
    std::optional<Uid> uid;
    std::optional<std::string> display_name;
    std::optional<std::string> slug;
    std::optional<std::string> avatar;
    /// The service no longer accepts the stored sign-in.
    bool signed_out = false;
    Timestamp added;

    PlayerIdentity player_identity() const { return {kind, nick, uuid}; }
    /// None for a guest.
    std::optional<Uid> q7id_uid() const { return kind == AccountKind::q7_id ? uid : std::nullopt; }
};
Q7_RECORD(Entry, id, kind, nick, uuid, (uid, omit_absent), (display_name, omit_absent), (slug, omit_absent),
          (avatar, omit_absent), (signed_out, defaulted), added);

/// Names that differ only in letter case are one guest.
std::string guest_account_id(std::string_view nick);
std::string q7id_account_id(Uid uid);

/// Fails as `check_nickname` does.
Result<Entry> new_guest_account(std::string_view nick);

/// Code `not_found`, reason `noAccount`.
ErrorInfo no_such_account();

/// What `accounts.json` holds.
struct Accounts {
    std::uint32_t version = 0;
    std::optional<std::string> active;
    std::vector<Entry> accounts;
    /// The account that an instance plays as, in place of the active one.
    std::map<std::string, std::string, std::less<>> by_instance;
    /// The accounts that need no further offer to take over the local wardrobe.
    std::vector<std::string> wardrobe_moved;

    /// These give nullptr for none.
    const Entry* find_account(std::string_view id) const;
    Entry* find_account(std::string_view id);
    /// The first one when `active` names none.
    const Entry* active_account() const;
    const Entry* bound_or_active_account(std::string_view instance) const;

    /// Makes the guest active; one that is listed already stays as it is.
    void add_guest(Entry guest);
    /// The same, in place of the guest `previous_nick` if that is the active account.
    void set_guest_nick(Entry guest, const std::optional<std::string>& previous_nick);
    /// Makes the account active. A listed one keeps its `added`, and its game profile unless `account` has one.
    void save_sign_in(Entry account);
    /// With its bindings and its wardrobe mark.
    void remove_account(const std::string& id);
    void set_wardrobe_moved(const std::string& id);

    /// Both fail with `no_such_account`.
    Result<void> select_account(std::string_view id);
    /// Without `account`, the instance plays as the active one again.
    Result<void> bind_instance(const std::string& instance, const std::optional<std::string>& account);
};
Q7_RECORD_WITH(Accounts, (defaulted), version, active, accounts, by_instance, wardrobe_moved);

} // namespace q7::auth
