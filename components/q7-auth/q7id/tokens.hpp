#pragma once

#include "q7-auth/account_store.hpp"
#include "q7-auth/q7id/client.hpp"
#include "q7-auth/secrets/secret_store.hpp"

namespace q7::auth {

/// Keeps users signed in. A sign-in has a refresh token, which lies in the secret store and is replaced each time it
/// is used, and short-lived access tokens, which stay in memory. Since a refresh token works once, all that touches
/// one runs alone: behind a gate in this launcher, and behind the user's lock file among launchers.
class Tokens {
public:
    enum class Reuse { allowed, refused };

    /// Reads `Q7_Q7ID_ACCESS_MAX_S` (the longest reuse of an access token) and `Q7_Q7ID_RETRY_MS` (the first pause
    /// before an unclear refresh is sent again).
    Tokens(const Q7idClient& client, const AccountStore& store, const SecretStore& secrets, std::stop_token quit);

    /// When the sign-in is gone or refused, marks the account as signed out and fails with the reason `signedOut`.
    Result<std::string> access_token(Uid uid, Reuse reuse = Reuse::allowed);

    /// Keeps a new sign-in, revoking the user's earlier one. A secret store that fails gives the reason `keyring`.
    Result<void> adopt(const TokenResponse& tokens);

    /// Revokes and forgets the sign-in, and removes the account. Tells whether the service confirmed the revocation.
    Result<bool> sign_out(Uid uid);

private:
    struct CachedToken {
        std::string access;
        Deadline reusable_until;
    };

    std::optional<std::string> cached_access_token(Uid uid) const;
    void cache_access_token(Uid uid, const TokenResponse& tokens);
    Result<std::optional<std::string>> load_refresh_token(Uid uid) const;
    Result<void> save_refresh_token(Uid uid, const std::string& token);
    Result<TokenResponse> refresh_until_clear(const std::string& refresh_token) const;
    void keep_refreshed(Uid uid, const TokenResponse& tokens);
    void forget(Uid uid);
    ErrorInfo mark_signed_out(Uid uid, std::string_view server_text);

    const Q7idClient& client_;
    const AccountStore& store_;
    const SecretStore& secrets_;
    std::stop_token quit_;
    std::chrono::seconds longest_reuse_;
    Duration first_retry_pause_;

    std::mutex refresh_gate_;
    Guarded<std::map<Uid, CachedToken>> token_cache_;
    /// Refresh tokens that the secret store failed to take: they keep the user signed in for this run.
    Guarded<std::map<Uid, std::string>> pending_refresh_;
};

} // namespace q7::auth
