#pragma once

// How other features reach the player's accounts.

#include "app/core/event.hpp"
#include "app/core/settings.hpp"
#include "q7-auth/accounts.hpp"

#include <functional>

namespace q7::auth {
class AccountManager;
}

namespace q7::app {

class AppState;

/// The list of accounts may have changed.
inline constexpr Event<> accounts_event{"q7-accounts"};

auth::AccountManager& account_manager(AppState& app);

/// Empty when the file cannot be read.
auth::Accounts load_accounts(AppState& app);

/// Changes the stored accounts, and lets the settings' player name follow the active guest. Announces nothing.
Result<auth::Accounts> change_accounts(AppState& app, const std::function<Result<void>(auth::Accounts&)>& edit);

/// The settings' player name alone; the accounts stay as they are.
Result<Settings> set_settings_nick(AppState& app, const std::optional<std::string>& nick);

/// The account that is bound to the instance, else the active one. Without any, the reason is `noNick`.
Result<auth::Entry> account_for_launch(AppState& app, std::string_view instance);

/// Opens the KVN ID sign-in in the browser and waits until it is done; the user becomes the active account.
Result<auth::Uid> sign_in_with_browser(AppState& app);

/// Fails with the reason `noAccount` unless `account` is the id of a listed KVN ID.
Result<auth::Uid> q7id_account_uid(AppState& app, std::string_view account);

} // namespace q7::app
