/*
 * Serves the window's account commands and tells it when the list may have changed. A command that
 * edits the list stores the edit, emits `accounts_event` and answers with a whole `AccountsView`,
 * so a failed edit announces nothing; `set_nick` answers with the settings instead. `q7id_login`
 * waits for the browser, and `q7id_login_cancel` reaches that wait through the same account
 * manager. Soon after the start, a background task tries the active KVN ID and emits the event
 * once more.
 */
#include "app/accounts/cmd_accounts.hpp"

#include "app/accounts/accounts.hpp"
#include "app/accounts/player.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "q7-auth/manager.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/process.hpp"

#include <algorithm>

namespace q7::app {
namespace {

using auth::AccountKind;
using auth::Accounts;

constexpr Event<std::string> login_url_event{"q7-login-url"};
/// The first screen has the network to itself until then.
constexpr Duration startup_check_delay = 1500ms;

struct AccountsView {
    std::vector<auth::Entry> accounts;
    std::optional<std::string> active;
    decltype(Accounts::by_instance) by_instance;
    std::vector<std::string> wardrobe_moved;
    auth::SecretBackend secret_backend{};
    /// "noKeyring" while secrets go to the encrypted files because the session has no keyring; null while they go to
    /// the keyring, or to the files because `Q7_SECRET_FILE` asks. A keyring that fails is an error, never a reason to
    /// use the files.
    std::optional<std::string> secret_fallback;
};
Q7_RECORD(AccountsView, accounts, active, by_instance, wardrobe_moved, secret_backend, secret_fallback);

struct AccountRemoved {
    AccountsView accounts;
    /// Whether the service confirmed the end of the sign-in; none for a guest.
    std::optional<bool> revoked;
};
Q7_RECORD(AccountRemoved, accounts, revoked);

// `active` comes from the entry that the look-up finds, so it is null when there is none. The two
// secret fields describe the account manager's present state and are no part of the stored list.
AccountsView accounts_view(AppState& app, const Accounts& stored)
{
    const auto* const active = stored.active_account();
    return {
        .accounts = stored.accounts,
        .active = active != nullptr ? std::optional(active->id) : std::nullopt,
        .by_instance = stored.by_instance,
        .wardrobe_moved = stored.wardrobe_moved,
        .secret_backend = account_manager(app).secrets().backend(),
        .secret_fallback = account_manager(app).secrets().fallback_note(),
    };
}

// Callers pass accounts that are already stored, so a listener that asks for the list as soon as
// the event arrives sees the new one.
AccountsView announced(AppState& app, const Accounts& changed)
{
    app.emit(accounts_event);
    return accounts_view(app, changed);
}

// Trims first: " steve\n" becomes `steve`, while "a b c" keeps its inner spaces and is refused
// with `badNick`. This happens before an edit begins, so a bad name changes nothing.
Result<auth::Entry> guest_named(std::string_view typed)
{
    const auto guest = auth::new_guest_account(text::trim(typed));
    return guest ? guest : guest.error().with_detail("reason", "badNick");
}

AccountsView accounts_list(AppState& app)
{
    return accounts_view(app, load_accounts(app));
}

// A name that is listed in another case is taken as the same guest: after `steve`, adding `STEVE`
// leaves `guest:steve` active with its old spelling.
Result<AccountsView> account_add_guest(AppState& app, std::string_view nick)
{
    const auto guest = TRY(guest_named(nick));
    return announced(app, TRY(change_accounts(app, [&](Accounts& accounts) -> Result<void> {
                         accounts.add_guest(guest);
                         return {};
                     })));
}

Result<AccountsView> account_select(AppState& app, std::string_view id)
{
    // The result of `select_account` is the result of the edit, so an unknown id fails the command
    // and no event goes out.
    return announced(app, TRY(change_accounts(app, [&](Accounts& accounts) { return accounts.select_account(id); })));
}

Result<AccountsView> account_for_instance(AppState& app, const std::string& instance,
                                          const std::optional<std::string>& account)
{
    const auto bind = [&](Accounts& accounts) { return accounts.bind_instance(instance, account); };
    return announced(app, TRY(change_accounts(app, bind)));
}

Result<Settings> set_nick(AppState& app, std::string_view nick)
{
    const auto guest = TRY(guest_named(nick));
    // Uses the store directly, not `change_accounts`, because the name below goes to the settings
    // in any case, even while a KVN ID is active. With `steve` in the settings, typing `Kai` turns
    // `guest:steve` into `guest:kai`.
    TRY(account_manager(app).store().change([&](Accounts& accounts) -> Result<void> {
        accounts.set_guest_nick(guest, app.settings().current().nick);
        return {};
    }));
    return set_settings_nick(app, guest.nick);
}

/// The settings never keep the name of a removed guest: it passes to the first guest left.
Result<void> remove_guest(AppState& app, const auth::Entry& guest)
{
    const auto left = TRY(change_accounts(app, [&](Accounts& accounts) -> Result<void> {
        accounts.remove_account(guest.id);
        return {};
    }));
    // Read after the change, which may have moved the name already: if another guest is active
    // now, the settings hold that nick and the comparison below no longer matches.
    const auto nick = app.settings().current().nick;
    // `account_remove` sends here whatever has no uid, so the kind is checked before the name is
    // taken away.
    if (guest.kind == AccountKind::guest && nick && text::equals_ignore_case(*nick, guest.nick)) {
        // The first in stored order. With `alex` and `Kai` listed, removing `Kai` passes the name
        // to `alex`; removing `alex` as well clears it.
        const auto heir = std::ranges::find(left.accounts, AccountKind::guest, &auth::Entry::kind);
        TRY(set_settings_nick(app, heir == left.accounts.end() ? std::nullopt : std::optional(heir->nick)));
    }
    return {};
}

Result<AccountRemoved> account_remove(AppState& app, std::string_view id)
{
    const auto accounts = load_accounts(app);
    const auto* const account = accounts.find_account(id);
    if (account == nullptr) {
        return auth::no_such_account();
    }
    std::optional<bool> revoked;
    if (const auto uid = account->q7id_uid()) {
        // A sign-out that fails ends the command here, and nothing is announced.
        revoked = TRY(account_manager(app).tokens().sign_out(*uid));
    } else {
        TRY(remove_guest(app, *account));
    }
    // Loaded again, because the copy above is from before the removal.
    return AccountRemoved{announced(app, load_accounts(app)), revoked};
}

/// A test that plays the browser names a file for the address instead.
Result<void> open_sign_in_page(const std::string& url)
{
    const auto file = os::env_nonempty("Q7_TEST_OPEN_URL_FILE");
    return file ? os::write_file_atomic(*file, url) : os::open_with_desktop(url);
}

Result<AccountsView> q7id_login(AppState& app)
{
    TRY(sign_in_with_browser(app));
    // `sign_in_with_browser` emits no `accounts_event` of its own, so it is sent from here once
    // the sign-in is stored.
    return announced(app, load_accounts(app));
}

bool q7id_login_cancel(AppState& app)
{
    return account_manager(app).cancel_sign_in();
}

void check_active_account(AppState& app)
{
    const auto accounts = load_accounts(app);
    const auto* const active = accounts.active_account();
    // A guest has no sign-in to try, and an account already marked as signed out is not tried
    // again.
    if (active == nullptr || !active->q7id_uid() || active->signed_out) {
        return;
    }
    // The token itself is not kept; only whether it came goes to the log.
    const auto token = account_manager(app).tokens().access_token(*active->uid);
    // The short reason code is preferred, and the message stands in when there is none.
    const auto words = [](const ErrorInfo& error) { return error.reason().empty() ? error.message : error.reason(); };
    log::line("[q7] KVN ID uid {}: {}", *active->uid, token ? "session ok" : words(token.error()));
}

} // namespace

Result<auth::Uid> sign_in_with_browser(AppState& app)
{
    // Without a browser the wait goes on: the player can copy the link from the window.
    const auto show_page = [&](const std::string& url) {
        // Sent before the browser is tried, so that the window has the link even when opening it
        // fails.
        app.emit(login_url_event, url);
        log::if_failed(open_sign_in_page(url), "could not open the browser");
    };
    const auto uid = TRY(account_manager(app).sign_in(show_page));
    log::line("[q7] KVN ID signed in (uid {})", uid);
    return uid;
}

// The names in braces are the keys under which the window sends the arguments, in the order of the
// handler's parameters after `app`. Whoever moves or adds a parameter must change both.
void register_account_commands(Commands& commands)
{
    commands.sync("accounts_list", accounts_list);
    commands.async("account_add_guest", account_add_guest, {"nick"}).writes_data();
    commands.async("account_select", account_select, {"id"}).writes_data();
    commands.async("account_for_instance", account_for_instance, {"instance", "account"}).writes_data();
    commands.async("account_remove", account_remove, {"id"}).writes_data();
    commands.async("set_nick", set_nick, {"nick"}).writes_data();
    commands.async("q7id_login", q7id_login).writes_data();
    commands.sync("q7id_login_cancel", q7id_login_cancel);
    commands.event(accounts_event);
    commands.event(login_url_event);
    // Sent by `identify_player` during a launch, not by the commands above.
    commands.event(note_event);
}

void spawn_startup_account_check(AppState& app)
{
    app.run_in_background("account-check", [&app] {
        // When quitting cuts the delay short, neither the check nor the event follows.
        if (sleep_for(app.quitting(), startup_check_delay)) {
            check_active_account(app);
            // Sent whatever the check found, since its outcome goes only to the log: the window
            // learns of a refused sign-in by loading the list again.
            app.emit(accounts_event);
        }
    });
}

} // namespace q7::app
