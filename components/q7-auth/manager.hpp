#pragma once

#include "q7-auth/q7id/tokens.hpp"

namespace q7::auth {

/// The accounts of one data folder, and all that is done in the name of a KVN ID. Any thread may use it.
///
/// A call for a `uid` finds its own access token. When the service refuses that with 401, the call gets a new one and
/// is made once more. It fails as `Tokens::access_token` or `Q7idClient` does.
class AccountManager {
public:
    AccountManager(const fs::path& home, const net::HttpClient& http);

    const AccountStore& store() const { return store_; }
    const SecretStore& secrets() const { return secrets_; }
    Tokens& tokens() { return tokens_; }
    /// Where the game's authentication agent finds the service.
    const std::string& id_base_url() const { return client_.id_base_url(); }

    /// Hands the sign-in page to `show_page`, waits for the browser to come back, and makes the user the active
    /// account. A site that does not answer ends it at once, before any page is shown. Fails as `BrowserSignIn`,
    /// `Q7idClient` or `Tokens::adopt` does.
    Result<Uid> sign_in(const std::function<void(const std::string& url)>& show_page);
    /// Ends the latest sign-in if it is waiting for the browser, and tells whether it was.
    bool cancel_sign_in();

    Result<json::Value> request(Uid uid, const ApiRequest& request);
    Result<json::Value> web_ticket(Uid uid);

    /// The profile in an answer, be it the whole or its member "profile". Its name and UUID go into the account.
    Result<Profile> store_profile_response(Uid uid, const json::Value& answer);
    /// `request`, then `store_profile_response`.
    Result<Profile> request_profile(Uid uid, const ApiRequest& request);
    /// The profile the service keeps, asked of it and stored as `request_profile` does.
    Result<Profile> fetch_profile(Uid uid);

    Result<LaunchSession> game_session(Uid uid);

private:
    using AuthorisedCall = std::function<Result<json::Value>(const std::string& access_token)>;

    Result<json::Value> authorised(Uid uid, const AuthorisedCall& call);
    Result<TokenResponse> ask_browser(const std::function<void(const std::string& url)>& show_page);
    Entry new_account(const TokenResponse& tokens) const;
    void note_profile(Uid uid, const Profile& profile) const;

    std::stop_token quit_;
    Q7idClient client_;
    AccountStore store_;
    SecretStore secrets_;
    Tokens tokens_;
    Guarded<std::optional<std::stop_source>> waiting_sign_in_;
};

} // namespace q7::auth
