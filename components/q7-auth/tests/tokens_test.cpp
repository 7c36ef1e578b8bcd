/*
 * Checks how access tokens are reused, refreshed and given up, and how a sign-in ends. Each test
 * starts from a stored "refresh-0" with no access token in memory, so the first request for one
 * must refresh. The server hands out numbered tokens, and grants() lists the refresh tokens that
 * came back, which shows whether a replaced token was used twice or a needless refresh was sent.
 */
#include "q7-auth/tests/service_fixture.hpp"
#include "q7-base/threads.hpp"

namespace q7::auth {
namespace {

using Texts = std::vector<std::string>;

/// A user who signed in during an earlier run, and holds "refresh-0".
struct SignedIn : ServiceTest {
    // Writes to the two stores directly instead of signing in, which leaves the manager's memory
    // as empty as after a restart.
    SignedIn()
    {
        must(manager.secrets().write_secret(uid, "refresh-0"));
        must(manager.store().change([](Accounts& accounts) -> Result<void> {
            accounts.save_sign_in(
                {.id = "q7id:42", .kind = AccountKind::q7_id, .uid = uid, .slug = "a", .avatar = "b"});
            return {};
        }));
    }

    std::optional<std::string> stored_token() const { return must(manager.secrets().read_secret(uid)); }
    Result<std::string> token() { return manager.tokens().access_token(uid); }
};

TEST_F(SignedIn, OneRefreshServesAllUntilTheTokenNearsItsEnd)
{
    // A life of 60 seconds is too short for reuse, so the next request refreshes again. The second
    // token lasts 900 seconds and serves all four parallel calls, which makes two grants in total.
    server.reply_in_turn("POST /", {granted(1, 60), granted(2)});
    EXPECT_EQ(must(token()), "access-1");
    parallel_for(4, 4, [&](std::size_t) { EXPECT_EQ(token().value_or(""), "access-2"); });

    EXPECT_EQ(grants(), (Texts{"app_refresh refresh-0", "app_refresh refresh-1"}));
    EXPECT_EQ(stored_token(), "refresh-2");
    EXPECT_EQ(account().display_name, "Alex A.");
    EXPECT_EQ(account().slug, "a");
    // The refresh named no slug and no avatar: the slug is kept, but the avatar is cleared.
    EXPECT_EQ(account().avatar, std::nullopt);
}

TEST_F(SignedIn, OnlyAnUnclearRefreshIsSentAgain)
{
    // A 503 leaves open whether the token was used, so it is sent once and then six times more,
    // without pauses because the fixture sets the retry time to 0. A 429 is a clear answer and
    // ends it after one request.
    for (const auto& [status, requests] : {std::pair(503, 7U), std::pair(429, 1U)}) {
        server.forget_requests();
        server.reply("POST /", {status});
        EXPECT_FALSE(token());
        EXPECT_EQ(grants(), Texts(requests, "app_refresh refresh-0"));
    }
    EXPECT_EQ(stored_token(), "refresh-0");
    EXPECT_FALSE(account().signed_out);
}

TEST_F(SignedIn, ARefusedTokenSignsTheAccountOut)
{
    server.reply("POST /", {400, R"({"error":"invalid_grant","loi":"revoked"})"});
    EXPECT_FAILS(token(), ErrorCode::other, "reason=signedOut | server=revoked");
    EXPECT_TRUE(account().signed_out);
    // The refresh token was forgotten with the refusal, so this fails without asking the service,
    // and the count stays at 1.
    EXPECT_FAILS(token(), ErrorCode::other, "reason=signedOut | server=no-token");
    EXPECT_EQ(server.count(), 1U);
}

TEST_F(SignedIn, ATokenThatCannotBeSavedLastsForThisRun)
{
    // Puts a plain file in place of the folder while the refresh is under way: "refresh-0" has
    // been read by then, but "refresh-1" can't be saved. The access token's life of 0 seconds
    // forces the second call to refresh, which it can do only with the token kept in memory.
    server.on("POST /", [&](const auto&) {
        fs::remove_all(home / "secure");
        test::write(home / "secure", "no folder");
        return granted(1, 0);
    });
    EXPECT_OK(token());
    EXPECT_OK(token());
    EXPECT_EQ(grants(), (Texts{"app_refresh refresh-0", "app_refresh refresh-1"}));
}

TEST_F(SignedIn, ARefusedAccessTokenIsReplacedOnce)
{
    const HttpReply unauthorized{401, "{}"};
    server.reply_in_turn("POST /", {granted(1), granted(2), granted(3)});
    const std::string wrapped = R"({"profile":)" + std::string(profile_json) + "}";
    // The first fetch takes a 401, refreshes and succeeds; the second succeeds at once; the third
    // meets a 401 both before and after its refresh and gives up. That makes 2 + 1 + 2 = 5
    // requests, the last reply being used twice.
    server.reply_in_turn("/q7/profile", {unauthorized, {200, wrapped}, {200, profile_json}, unauthorized});

    EXPECT_EQ(must(manager.fetch_profile(uid)).model, "classic");
    EXPECT_EQ(server.requests("/q7/profile").at(1).header("authorization"), "Bearer access-2");
    EXPECT_EQ(account().nick + " " + account().uuid, "Alex 01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(must(manager.fetch_profile(uid)).name, "Alex");

    EXPECT_FAILS(manager.fetch_profile(uid), ErrorCode::http, "status=401");
    EXPECT_EQ(server.count("/q7/profile"), 5U);
}

TEST_F(SignedIn, AGameSessionNeedsItsTextsAndTheServicesKey)
{
    const std::string metadata = R"({ "signaturePublickey": "key" })";
    server.reply("POST /", granted(1));
    // The first session has no uuid and fails before the metadata is asked for, so the reply with
    // a key that is not text falls to the second call, and the good one to the third.
    server.reply_in_turn("GET /", {{200, R"({"signaturePublickey":5})"}, {200, metadata}});
    server.reply_in_turn("POST /q7/session",
                         {{200, R"({"accessToken":"game","name":"Kai"})"},
                          {200, R"({"accessToken":"game","uuid":"a-b","name":"Kai","profile":"?"})"}});

    EXPECT_FAILS(manager.game_session(uid), ErrorCode::parse, "no uuid in session | reason=badResponse");
    EXPECT_FAILS(manager.game_session(uid), ErrorCode::offline, "sent no metadata");
    const auto session = must(manager.game_session(uid));
    // The UUID loses its dash, and the metadata is handed on exactly as it came, spaces included.
    EXPECT_EQ(session.access_token + session.uuid + session.metadata, "gameab" + metadata);
    EXPECT_EQ(account().nick, "Kai");
}

TEST_F(SignedIn, SigningOutGoesOnWithoutTheService)
{
    server.reply("POST /", {503});
    EXPECT_FALSE(must(manager.tokens().sign_out(uid)));
    // Unlike a refresh, a revocation that gets a 503 is not sent again.
    EXPECT_EQ(grants(), Texts{"app_revoke refresh-0"});
    EXPECT_EQ(stored_token(), std::nullopt);
    EXPECT_TRUE(must(manager.store().read()).accounts.empty());
}

TEST_F(SignedIn, AnAccountWhoseSecretIsDamagedCanBeRemoved)
{
    // The next read makes a new salt, and the key from it does not open the stored token.
    fs::remove(home / "secure/.salt");
    EXPECT_FAILS(token(), ErrorCode::parse, "secretDamaged");
    // No token can be read, so none is revoked and the answer is false, yet the account still
    // goes.
    EXPECT_FALSE(must(manager.tokens().sign_out(uid)));
    EXPECT_TRUE(must(manager.store().read()).accounts.empty());
}

} // namespace
} // namespace q7::auth
