/*
 * Gives the app its stored accounts through an account manager that is kept as a part of the app
 * state. The look-ups load the list anew at each call and copy the entry out before that list
 * goes. Edits go through `change_accounts`, which stores the accounts first and only then brings
 * the settings' player name in line.
 */
#include "app/accounts/accounts.hpp"

#include "app/core/app_state.hpp"
#include "q7-auth/manager.hpp"

namespace q7::app {
namespace {

struct AccountsPart {
    explicit AccountsPart(AppState& app) : manager(app.paths().home(), app.http()) {}

    auth::AccountManager manager;
};

// An equal nick is not written again, but one that differs only in case is. With a KVN ID active,
// or no account at all, the settings keep their name.
Result<void> follow_active_guest_nick(AppState& app, const auth::Accounts& accounts)
{
    const auto* const active = accounts.active_account();
    if (active != nullptr && active->kind == auth::AccountKind::guest &&
        app.settings().current().nick != active->nick) {
        TRY(set_settings_nick(app, active->nick));
    }
    return {};
}

} // namespace

auth::AccountManager& account_manager(AppState& app)
{
    return app.part<AccountsPart>().manager;
}

auth::Accounts load_accounts(AppState& app)
{
    return account_manager(app).store().read().value_or(auth::Accounts());
}

Result<auth::Accounts> change_accounts(AppState& app, const std::function<Result<void>(auth::Accounts&)>& edit)
{
    // A refused edit ends here, before the settings are touched.
    auto accounts = TRY(account_manager(app).store().change(edit));
    TRY(follow_active_guest_nick(app, accounts));
    return accounts;
}

Result<Settings> set_settings_nick(AppState& app, const std::optional<std::string>& nick)
{
    return app.settings().change([&](Settings& settings) -> Result<void> {
        settings.nick = nick;
        return {};
    });
}

Result<auth::Entry> account_for_launch(AppState& app, std::string_view instance)
{
    const auto accounts = load_accounts(app);
    if (const auto* const account = accounts.bound_or_active_account(instance)) {
        return *account;
    }
    return ErrorInfo::refusal("noNick", "set a player name first");
}

Result<auth::Uid> q7id_account_uid(AppState& app, std::string_view account)
{
    const auto accounts = load_accounts(app);
    // The id of a guest is found too but has no uid, so it ends in the same `noAccount` as an
    // unknown id.
    if (const auto* const entry = accounts.find_account(account); entry != nullptr && entry->q7id_uid()) {
        return *entry->uid;
    }
    return ErrorInfo(ErrorCode::not_found, "this KVN ID is not on this launcher").with_detail("reason", "noAccount");
}

} // namespace q7::app
