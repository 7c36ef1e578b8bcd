/*
 * Supplies access tokens by uid and keeps the refresh tokens behind them in step with the service.
 * `access_token` answers from a memory cache or else refreshes; it and `sign_out` take
 * `refresh_gate_` first and the store's token lock second, an order that must stay the same to
 * avoid a deadlock. A new refresh token goes to the secret store, or to `pending_refresh_` if the
 * store refuses it, and `load_refresh_token` looks there first. A definite refusal by the service
 * removes the tokens and marks the account signed out, while an unclear answer leads to another
 * try with the same token.
 */
#include "q7-auth/q7id/tokens.hpp"

#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/environment.hpp"

#include <algorithm>

namespace q7::auth {
namespace {

/// An access token is not handed out this close to its end.
constexpr auto expiry_margin = 60s;
/// Numbers from outside are cut to this, so that no arithmetic on times overflows.
constexpr std::chrono::seconds longest_time = std::chrono::years(1);

/// For so long the service takes a refresh token again, in case its first answer was lost.
constexpr Duration refresh_window = 60s;
constexpr Duration shortest_refresh = 1s;
constexpr Duration longest_refresh = 15s;
constexpr Duration time_for_a_retry = 3s;
constexpr unsigned max_refresh_retries = 6;
// The pause stops growing at 16 times the first one.
constexpr unsigned max_pause_doublings = 4;

constexpr int save_attempts = 3;
constexpr Duration save_pause = 100ms;

// The comparison is made on unsigned counts in the target unit, so a huge number is cut before it
// could turn negative in a signed duration. In seconds the cut lies at 31,556,952.
template <class Unit>
Unit bounded(std::uint64_t count)
{
    return Unit(std::min<std::uint64_t>(count, Unit(longest_time).count()));
}

template <class Unit>
Unit time_from_env(std::string_view name, Unit fallback)
{
    const auto count = net::parse_decimal(os::env(name).value_or(""));
    return count ? bounded<Unit>(*count) : fallback;
}

// An empty name or slug keeps the one already stored, but an empty avatar removes the stored one.
void update_entry(Entry& account, const TokenResponse& tokens)
{
    account.signed_out = false;
    account.display_name = tokens.display_name.empty() ? account.display_name : tokens.display_name;
    account.slug = tokens.slug.empty() ? account.slug : tokens.slug;
    account.avatar = tokens.avatar.empty() ? std::nullopt : std::optional(tokens.avatar);
}

} // namespace

Tokens::Tokens(const Q7idClient& client, const AccountStore& store, const SecretStore& secrets, std::stop_token quit)
    : client_(client),
      store_(store),
      secrets_(secrets),
      quit_(std::move(quit)),
      longest_reuse_(time_from_env("Q7_Q7ID_ACCESS_MAX_S", longest_time)),
      first_retry_pause_(time_from_env<Duration>("Q7_Q7ID_RETRY_MS", 1s))
{
}

Result<std::string> Tokens::access_token(Uid uid, Reuse reuse)
{
    const auto reusable = [&] { return reuse == Reuse::allowed ? cached_access_token(uid) : std::nullopt; };
    if (const auto token = reusable()) {
        return *token;
    }
    const std::scoped_lock gate(refresh_gate_);
    // A thread that waited at the gate finds the token its predecessor fetched; without this
    // second look each waiting thread would refresh again. When reuse is not allowed, both looks
    // give nothing and a refresh always follows.
    if (const auto refreshed_meanwhile = reusable()) {
        return *refreshed_meanwhile;
    }

    const auto held = TRY(store_.lock_tokens(uid));
    // The refresh token is read only once the lock is held, because an earlier holder may have
    // replaced it.
    const auto refresh_token = TRY(load_refresh_token(uid));
    if (!refresh_token) {
        return mark_signed_out(uid, "no-token");
    }
    const auto tokens = refresh_until_clear(*refresh_token);
    // Only this reason signs the user out. Being offline or rate limited returns the error and
    // leaves the stored sign-in for a later call.
    if (!tokens && tokens.error().reason() == "invalidGrant") {
        forget(uid);
        return mark_signed_out(uid, tokens.error().detail("server"));
    }
    if (!tokens) {
        return tokens.error();
    }
    keep_refreshed(uid, *tokens);
    return tokens->access;
}

Result<void> Tokens::adopt(const TokenResponse& tokens)
{
    const auto held = TRY(store_.lock_tokens(tokens.uid));
    // The earlier token is revoked before it is overwritten, since afterwards nothing here would
    // know it any more. One that can't be read counts as absent, and a failed revocation doesn't
    // stop the new sign-in.
    if (const auto earlier = load_refresh_token(tokens.uid).value_or(std::nullopt)) {
        client_.revoke(*earlier);
    }
    TRY(save_refresh_token(tokens.uid, tokens.refresh_token));
    cache_access_token(tokens.uid, tokens);
    return {};
}

Result<bool> Tokens::sign_out(Uid uid)
{
    const std::scoped_lock gate(refresh_gate_);
    const auto held = TRY(store_.lock_tokens(uid));
    const auto token = load_refresh_token(uid);
    // A damaged secret can't be revoked but can still be deleted, so signing out goes on. Other
    // read errors end it before anything is removed.
    if (!token && token.error().reason() != "secretDamaged") {
        return token.error();
    }
    // The result reports only the service's confirmation; the tokens and the account are removed
    // here either way.
    const bool revoked = token && *token && client_.revoke(**token);
    forget(uid);
    TRY(store_.change([&](Accounts& accounts) -> Result<void> {
        accounts.remove_account(q7id_account_id(uid));
        return {};
    }));
    return revoked;
}

std::optional<std::string> Tokens::cached_access_token(Uid uid) const
{
    const auto cache = token_cache_.lock();
    const auto found = cache->find(uid);
    const bool usable = found != cache->end() && Clock::now() < found->second.reusable_until;
    return usable ? std::optional(found->second.access) : std::nullopt;
}

void Tokens::cache_access_token(Uid uid, const TokenResponse& tokens)
{
    // With 900 seconds and no lower limit set, the token is reused for 840. With 30 the result is
    // -30, so the cache never hands that token out.
    const auto reuse = std::min(bounded<std::chrono::seconds>(tokens.expires_in) - expiry_margin, longest_reuse_);
    (*token_cache_.lock())[uid] = {tokens.access, deadline_in(reuse)};
}

Result<std::optional<std::string>> Tokens::load_refresh_token(Uid uid) const
{
    // A pending token is newer than the stored one, which the service may no longer accept.
    if (const auto pending = pending_refresh_.lock(); pending->contains(uid)) {
        return pending->at(uid);
    }
    return secrets_.read_secret(uid);
}

Result<void> Tokens::save_refresh_token(Uid uid, const std::string& token)
{
    // At most three writes are made, followed by pauses of 100, 200 and 300 ms as long as they
    // fail. A stop during a pause ends the attempts.
    auto saved = secrets_.write_secret(uid, token);
    // The keyring gets a moment after every refusal, the last too: a caller that tries again soon finds it calmer.
    for (int attempt = 1; !saved && sleep_for(quit_, attempt * save_pause) && attempt < save_attempts; ++attempt) {
        saved = secrets_.write_secret(uid, token);
    }
    if (!saved) {
        (*pending_refresh_.lock())[uid] = token;
        return saved.error().with_detail("reason", "keyring");
    }
    // A pending token left behind would hide the one just saved, as `load_refresh_token` prefers
    // it.
    pending_refresh_.lock()->erase(uid);
    return {};
}

/// After an unclear answer the service may have replaced the token already, and asking again is the only way to the
/// new one.
Result<TokenResponse> Tokens::refresh_until_clear(const std::string& refresh_token) const
{
    const auto start = Clock::now();
    const auto time_left = [&] { return refresh_window - elapsed_since(start); };
    for (unsigned retries = 0;; ++retries) {
        // The timeout follows the time left: with 50 seconds left it is 15, with 6 left it is 6,
        // and it never falls below 1.
        auto tokens = client_.refresh(refresh_token, std::clamp(time_left(), shortest_refresh, longest_refresh));
        // With the usual first pause of 1 second the pauses are 1, 2, 4, 8, 16 and 16 seconds.
        const auto pause = first_retry_pause_ * (1U << std::min(retries, max_pause_doublings));
        // Success and clear refusals return at once, as does the seventh request. Otherwise the
        // pause and 3 seconds for the next try must fit into the window: a pause of 16 seconds
        // needs more than 19 left.
        if (tokens || tokens.error().detail("ambiguous").empty() || retries == max_refresh_retries ||
            pause + time_for_a_retry >= time_left()) {
            return tokens;
        }
        log::line("[q7-auth] KVN ID refresh: no clear answer ({}), retrying with the same token in {} ms",
                  tokens.error().message, pause.count());
        if (!sleep_for(quit_, pause)) {
            return ErrorInfo::stopped();
        }
    }
}

void Tokens::keep_refreshed(Uid uid, const TokenResponse& tokens)
{
    // A failed save doesn't fail the refresh, because the token then lives in `pending_refresh_`
    // and serves the next refresh of this object.
    if (const auto saved = save_refresh_token(uid, tokens.refresh_token); !saved) {
        log::line("[q7-auth] could not save the new KVN ID sign-in to the keyring: {}", saved.error().message);
    }
    cache_access_token(uid, tokens);
    store_.note(uid, [&](Entry& account) { update_entry(account, tokens); });
}

void Tokens::forget(Uid uid)
{
    // A secret that can't be deleted is only logged, so that the copies in memory are dropped
    // regardless.
    log::if_failed(secrets_.delete_secret(uid), "KVN ID sign-in not deleted");
    pending_refresh_.lock()->erase(uid);
    token_cache_.lock()->erase(uid);
}

// Leaves the stored secret alone; `access_token` calls `forget` first when the service has refused
// the token. The error is returned so that the caller can pass it straight on.
ErrorInfo Tokens::mark_signed_out(Uid uid, std::string_view server_text)
{
    token_cache_.lock()->erase(uid);
    store_.note(uid, [](Entry& account) { account.signed_out = true; });
    return ErrorInfo::refusal("signedOut", "you were signed out of KVN ID — sign in again")
        .with_detail("server", server_text);
}

} // namespace q7::auth
