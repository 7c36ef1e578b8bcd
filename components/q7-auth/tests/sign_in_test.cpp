/*
 * Runs whole sign-ins with the test in the role of the browser. begin() starts the sign-in on
 * another thread and picks the redirect address and the state out of the page's address;
 * come_back() then calls that address as a browser would. The sign-in's future gives the outcome,
 * and the local server shows which grants were asked for. Since begin() overwrites `page`, a test
 * with two sign-ins has to keep the first one's copy.
 */
#include "q7-auth/q7id/browser_sign_in.hpp"
#include "q7-auth/tests/service_fixture.hpp"
#include "q7-net/url.hpp"

#include <future>

namespace q7::auth {
namespace {

struct SignIn : ServiceTest {
    /// Starts a sign-in, and returns once it waits for the browser.
    std::future<Result<Uid>> begin()
    {
        // Shared, because the sign-in's thread fulfils the promise while this one waits for it.
        const auto shown = std::make_shared<std::promise<std::string>>();
        auto url = shown->get_future();
        auto outcome = std::async(std::launch::async, [this, shown] {
            return manager.sign_in([&](const std::string& address) { shown->set_value(address); });
        });
        // Waits here until the sign-in has shown its address, so its listener can be called once
        // begin() returns.
        const auto pairs = net::parse_query(*net::parse_url(url.get())->query);
        page = {pairs.begin(), pairs.end()};
        return outcome;
    }

    /// The status that the browser gets when it comes back with `rest` after the callback's address.
    int come_back(const std::string& rest, net::Method method = net::Method::get) const
    {
        return must(net::HttpClient().fetch({method, page.at("redirect_uri") + rest})).status;
    }

    std::string with_state(const std::string& query) const { return "?state=" + page.at("state") + "&" + query; }

    std::map<std::string, std::string> page;
};

TEST_F(SignIn, WaitsThroughStrayRequestsForAWellFormedCode)
{
    server.reply("POST /", granted(1));
    server.reply("/q7/profile", {200, profile_json});
    auto outcome = begin();

    EXPECT_EQ(come_back("/" + with_state("code=a")), 404);
    EXPECT_EQ(come_back(with_state("code=a"), net::Method::post), 404);
    // Wrong or missing states and malformed codes get a 400 and leave the sign-in waiting. Even an
    // error, which would end it, counts for nothing with the wrong state.
    for (const auto& rest : {std::string("?code=a"), std::string("?state=wrong&error"), with_state("code="),
                             with_state("code=a+b"), with_state("code=" + std::string(257, 'a'))}) {
        EXPECT_EQ(come_back(rest), 400) << rest;
    }
    // The code is decoded before it is checked and sent on: "%41b" becomes "Ab", as the form below
    // shows.
    EXPECT_EQ(come_back(with_state("code=%41b")), 200);

    EXPECT_EQ(must(outcome.get()), uid);
    EXPECT_EQ(must(json::parse(server.requests("POST /").at(0).body, "form"))["code"].text(), "Ab");
    EXPECT_EQ(account().nick, "Alex");
    // The listener is closed once the code has come, so the same address now refuses the
    // connection.
    EXPECT_FAILS(net::HttpClient().fetch({.url = page.at("redirect_uri")}), ErrorCode::offline);
}

TEST_F(SignIn, AgainRevokesTheEarlierOneAndKeepsTheKnownProfile)
{
    server.reply_in_turn("POST /", {granted(1), granted(2)});
    // The second sign-in gets no profile, so the name and UUID from the first must survive.
    server.reply_in_turn("/q7/profile", {{200, profile_json}, {500}});
    const auto sign_in = [&] {
        auto outcome = begin();
        come_back(with_state("code=a"));
        must(outcome.get());
        return json::compact(account());
    };
    const auto first = sign_in();
    // Compares the whole account as JSON, which covers the time of adding too.
    EXPECT_EQ(sign_in(), first);
    EXPECT_EQ(grants().back(), "app_revoke refresh-1");
    EXPECT_EQ(must(manager.secrets().read_secret(uid)), "refresh-2");
}

TEST_F(SignIn, EndsWhenDeniedCancelledOrLeftAlone)
{
    auto first = begin();
    const auto first_page = page;
    // Both wait at the same time, and each answers to its own address and state.
    auto second = begin();

    page = first_page;
    // An error wins over a code in the same reply, even when its value is empty.
    EXPECT_EQ(come_back(with_state("code=a&error=")), 200);
    EXPECT_EQ(first.get().error().reason(), "loginDenied");
    EXPECT_TRUE(manager.cancel_sign_in());
    EXPECT_EQ(second.get().error().reason(), "loginCancelled");
    // The first sign-in was denied and the second cancelled, so nothing is left to cancel.
    EXPECT_FALSE(manager.cancel_sign_in());

    EXPECT_EQ(must(BrowserSignIn::listen()).wait_for_code({}, 1ms).error().reason(), "loginTimeout");
    EXPECT_EQ(server.count("POST /"), 0U);
}

TEST_F(SignIn, WithTheSiteUnreachableEndsAtOnceAndOpensNoPage)
{
    const test::ScopedEnv nowhere{"Q7_WWW_URL", test::HttpServer::refused_url()};
    // A manager of its own, built while the unreachable address is set; the fixture's was made
    // before.
    AccountManager offline(home.path(), net::HttpClient());
    bool shown = false;
    const auto outcome = offline.sign_in([&](const std::string&) { shown = true; });
    EXPECT_EQ(outcome.error().reason(), "offline");
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace q7::auth
