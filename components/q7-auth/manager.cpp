/*
 * Signs users in through the browser, then makes requests in their name and records the profiles
 * that come back. A sign-in turns the browser's code into tokens, stores those, and lists the
 * account last. Later requests go through `authorised`, which fetches an access token and tries
 * once more if the service refuses it. `ask_browser` blocks its thread, so `cancel_sign_in`
 * reaches it from another one through the locked `waiting_sign_in_`.
 */
#include "q7-auth/manager.hpp"

#include "q7-auth/q7id/browser_sign_in.hpp"

namespace q7::auth {
namespace {

constexpr auto profile_path = "/q7/profile";

Result<Profile> read_whole_profile(const json::Value& answer)
{
    const auto profile = json::read<Profile>(answer, "profile");
    return profile ? profile : bad_response(profile.error().message);
}

Result<Profile> read_profile(const json::Value& answer)
{
    // The profile may be wrapped in a "profile" member or be the whole answer; both forms are
    // accepted.
    const auto* const member = answer.find("profile");
    return read_whole_profile(member != nullptr ? *member : answer);
}

Result<std::string> session_text(const json::Value& answer, const std::string& key)
{
    if (const auto text = answer[key].text()) {
        return std::string(*text);
    }
    return bad_response("no " + key + " in session");
}

std::optional<std::string> unless_empty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

AccountManager::AccountManager(const fs::path& home, const net::HttpClient& http)
    : quit_(http.quit_token()),
      client_(http),
      store_(home, quit_),
      secrets_(home, quit_),
      tokens_(client_, store_, secrets_, quit_)
{
}

Result<Uid> AccountManager::sign_in(const std::function<void(const std::string& url)>& show_page)
{
    const auto granted = TRY(ask_browser(show_page));
    // The tokens are stored first, so a failure here leaves no listed account without them.
    TRY(tokens_.adopt(granted));
    // This asks the service for the profile, so it comes before `change` and the accounts lock is
    // not held during a network call.
    const auto account = new_account(granted);
    TRY(store_.change([&](Accounts& accounts) -> Result<void> {
        accounts.save_sign_in(account);
        return {};
    }));
    return granted.uid;
}

Result<TokenResponse> AccountManager::ask_browser(const std::function<void(const std::string& url)>& show_page)
{
    TRY(client_.reach_site());
    auto browser = TRY(BrowserSignIn::listen());
    std::stop_source cancel;
    // `wait_for_code` watches a single token, so a quit is passed on to `cancel` as well.
    const std::stop_callback on_quit(quit_, [&] { cancel.request_stop(); });
    *waiting_sign_in_.lock() = cancel;

    // By now the listener is up and the slot is filled, so a quick answer or an immediate cancel
    // is not lost.
    show_page(browser.url(client_.web_base_url()));
    const auto code = browser.wait_for_code(cancel.get_token());
    // Stop sources are equal when they share one state. If another sign-in has taken the slot
    // meanwhile, its source differs and is left alone.
    if (const auto waiting = waiting_sign_in_.lock(); *waiting == cancel) {
        waiting->reset();
    }
    return code ? client_.exchange_code(*code, browser.verifier()) : code.error();
}

/// A profile that cannot be had now is no reason to lose the sign-in: the first launch online brings it.
Entry AccountManager::new_account(const TokenResponse& tokens) const
{
    const auto answer = client_.request(tokens.access, {.path = profile_path});
    // A failed request or an unreadable answer ends as an empty Profile. The empty nickname then
    // tells `save_sign_in` to keep the profile already listed.
    const auto profile = read_profile(answer.value_or(json::Value())).value_or(Profile());
    return {
        .id = q7id_account_id(tokens.uid),
        .kind = AccountKind::q7_id,
        .nick = profile.name,
        .uuid = dashed_uuid(profile.uuid),
        .uid = tokens.uid,
        .display_name = unless_empty(tokens.display_name),
        .slug = unless_empty(tokens.slug),
        .avatar = unless_empty(tokens.avatar),
        .added = now(),
    };
}

bool AccountManager::cancel_sign_in()
{
    // A copy shares the stop state, so stopping it stops the waiting sign-in. The slot's lock is
    // free again before the stop runs, and `ask_browser` needs that lock to clean up.
    auto waiting = waiting_sign_in_.copy();
    if (waiting) {
        waiting->request_stop();
    }
    return waiting.has_value();
}

Result<json::Value> AccountManager::request(Uid uid, const ApiRequest& request)
{
    return authorised(uid, [&](const std::string& token) { return client_.request(token, request); });
}

Result<json::Value> AccountManager::web_ticket(Uid uid)
{
    return authorised(uid, [&](const std::string& token) { return client_.web_ticket(token); });
}

Result<json::Value> AccountManager::authorised(Uid uid, const AuthorisedCall& call)
{
    auto answer = call(TRY(tokens_.access_token(uid)));
    // Only a refused token is worth a second try; other errors go straight back to the caller.
    if (answer || !is_unauthorized(answer.error())) {
        return answer;
    }
    // `Reuse::refused` reports that the token just handed out was turned down. The second answer
    // is final, even if it is another refusal, so the call runs twice at most.
    return call(TRY(tokens_.access_token(uid, Tokens::Reuse::refused)));
}

Result<Profile> AccountManager::store_profile_response(Uid uid, const json::Value& answer)
{
    auto profile = TRY(read_profile(answer));
    // A failure to save is logged inside the store, and the caller still gets the profile.
    note_profile(uid, profile);
    return profile;
}

Result<Profile> AccountManager::request_profile(Uid uid, const ApiRequest& request)
{
    return store_profile_response(uid, TRY(this->request(uid, request)));
}

Result<Profile> AccountManager::fetch_profile(Uid uid)
{
    return request_profile(uid, {.path = profile_path});
}

Result<LaunchSession> AccountManager::game_session(Uid uid)
{
    const auto answer = TRY(request(uid, ApiRequest::with_json(net::Method::post, "/q7/session", json::Object{})));
    LaunchSession session;
    session.access_token = TRY(session_text(answer, "accessToken"));
    session.uuid = uuid_undashed(TRY(session_text(answer, "uuid")));
    session.name = TRY(session_text(answer, "name"));
    // Without a readable profile in the answer, the session's own name and UUID are noted instead.
    // `note_profile` puts the dashes back for storage, while the session keeps the undashed form.
    note_profile(uid, read_profile(answer).value_or(Profile{.uuid = session.uuid, .name = session.name}));
    // Fetched last, so the account has been updated even if this fails.
    session.metadata = TRY(client_.metadata());
    return session;
}

void AccountManager::note_profile(Uid uid, const Profile& profile) const
{
    store_.note(uid, [&](Entry& account) {
        account.nick = profile.name;
        account.uuid = dashed_uuid(profile.uuid);
    });
}

} // namespace q7::auth
