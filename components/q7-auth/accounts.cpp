/*
 * Keeps the account list in step with what points into it by id: the active choice, the instance
 * bindings and the wardrobe marks. Ids are computed from the nickname or the user number, so a
 * repeated sign-in finds its old entry. Look-ups tolerate an id that is no longer listed and fall
 * back, while selecting and binding refuse one. The changes are made in memory, and saving them is
 * up to the caller.
 */
#include "q7-auth/accounts.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::auth {
namespace {

// Generic so that it serves const and mutable lists alike. The pointer is good until the list
// gains or loses an entry.
auto* find_in(auto& entries, std::string_view id)
{
    const auto found = std::ranges::find(entries, id, &Entry::id);
    return found == entries.end() ? nullptr : &*found;
}

} // namespace

std::string guest_account_id(std::string_view nick)
{
    return "guest:" + text::to_lower(nick);
}

std::string q7id_account_id(Uid uid)
{
    return "q7id:" + std::to_string(uid);
}

Result<Entry> new_guest_account(std::string_view nick)
{
    TRY(check_nickname(nick));
    // The id ignores letter case but the UUID does not: "Alex" and "alex" share the id
    // "guest:alex" and have different UUIDs.
    return Entry{.id = guest_account_id(nick), .nick = std::string(nick), .uuid = offline_uuid(nick), .added = now()};
}

ErrorInfo no_such_account()
{
    return ErrorInfo(ErrorCode::not_found, "no such account").with_detail("reason", "noAccount");
}

const Entry* Accounts::find_account(std::string_view id) const
{
    return find_in(accounts, id);
}

Entry* Accounts::find_account(std::string_view id)
{
    return find_in(accounts, id);
}

const Entry* Accounts::active_account() const
{
    const auto* const chosen = active ? find_account(*active) : nullptr;
    // Null comes out only for an empty list; an `active` id that is not listed gives the first
    // account.
    return chosen != nullptr || accounts.empty() ? chosen : &accounts.front();
}

const Entry* Accounts::bound_or_active_account(std::string_view instance) const
{
    const auto binding = by_instance.find(instance);
    const auto* const bound = binding == by_instance.end() ? nullptr : find_account(binding->second);
    return bound != nullptr ? bound : active_account();
}

void Accounts::add_guest(Entry guest)
{
    // Taken before `guest` is moved from below.
    active = guest.id;
    if (find_account(guest.id) == nullptr) {
        accounts.push_back(std::move(guest));
    }
}

void Accounts::set_guest_nick(Entry guest, const std::optional<std::string>& previous_nick)
{
    // The old guest goes only if it is active and the id really changes. With "guest:bob" active,
    // Bob to Ann removes Bob and his bindings; Bob to BOB keeps the entry, with its old spelling.
    if (previous_nick && active == guest_account_id(*previous_nick) && active != guest.id) {
        remove_account(guest_account_id(*previous_nick));
    }
    add_guest(std::move(guest));
}

void Accounts::save_sign_in(Entry account)
{
    active = account.id;
    auto* const listed = find_account(account.id);
    if (listed == nullptr) {
        accounts.push_back(std::move(account));
        return;
    }
    // An empty nickname means the profile could not be fetched at this sign-in, so the known one
    // is kept. Fields not carried over here, such as `signed_out`, take the new values.
    if (account.nick.empty()) {
        account.nick = listed->nick;
        account.uuid = listed->uuid;
    }
    account.added = listed->added;
    *listed = std::move(account);
}

void Accounts::remove_account(const std::string& id)
{
    std::erase_if(accounts, [&](const Entry& account) { return account.id == id; });
    // A guest added later under the same name gets the same id, and would otherwise inherit these
    // bindings.
    std::erase_if(by_instance, [&](const auto& binding) { return binding.second == id; });
    std::erase(wardrobe_moved, id);
    if (active == id) {
        // The entry is already erased at this point, so the first one left cannot be the removed
        // account.
        active = accounts.empty() ? std::nullopt : std::optional(accounts.front().id);
    }
}

void Accounts::set_wardrobe_moved(const std::string& id)
{
    if (std::ranges::find(wardrobe_moved, id) == wardrobe_moved.end()) {
        wardrobe_moved.push_back(id);
    }
}

Result<void> Accounts::select_account(std::string_view id)
{
    if (find_account(id) == nullptr) {
        return no_such_account();
    }
    active = id;
    return {};
}

Result<void> Accounts::bind_instance(const std::string& instance, const std::optional<std::string>& account)
{
    if (!account) {
        by_instance.erase(instance);
    } else if (find_account(*account) != nullptr) {
        by_instance[instance] = *account;
    } else {
        return no_such_account();
    }
    return {};
}

} // namespace q7::auth
