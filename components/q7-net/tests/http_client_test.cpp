/*
 * Sends single requests through the client to local servers and checks what arrives on either
 * side. The tests cover the request's content, the kinds of failure, the limits on size and time,
 * redirects, quitting, and the choice of a proxy. `fetch` is used where a reply or a plain error
 * is enough, and `send` where the kind of failure matters or the body is streamed. Tests of
 * redirects and proxies start a second server, and its log shows which way a request went.
 */
#include "q7-net/tests/fixture.hpp"

#include <future>

namespace q7::net {
namespace {

using Kind = Failure::Kind;
using Send = NetTest;

// The body lets a test tell a redirect that was handed back from the page it leads to.
HttpReply redirect(int status, std::string location)
{
    return {.status = status, .body = "moved", .headers = {{"Location", std::move(location)}}};
}

TEST_F(Send, CarriesOneRequestAndItsWholeReply)
{
    // The spaces and the "+" around 12 must not keep the header from being read as a number.
    server.reply("PUT /x y", {.status = 503, .body = "busy", .headers = {{"Retry-After", " +12 "}}});
    // The name is in lower case on purpose: it must still replace the client's own `User-Agent`.
    Request request{.method = Method::put, .url = server.url("/x y?a=1"), .headers = {{"user-agent", "mine"}}};
    // The explicit length keeps the zero byte and what follows it; the literal alone would end
    // after "a".
    request.set_body("image/png", std::string("a\0b", 3));

    const auto reply = must(http.fetch(request));
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, "busy");
    EXPECT_EQ(reply.retry_after(), 12U);
    // A plain request on the same client shows that method, body and headers of the one before do
    // not carry over.
    must(http.fetch({.url = server.url("/")}));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].body, request.body);
    EXPECT_EQ(seen[0].header("content-type"), "image/png");
    EXPECT_EQ(seen[0].header("user-agent"), "mine");
    EXPECT_EQ(seen[1].method + seen[1].body, "GET");
    EXPECT_TRUE(seen[1].header("user-agent").starts_with("korvane-launcher/"));
    EXPECT_EQ(seen[1].header("accept-encoding"), "identity");
}

TEST_F(Send, TellsItsFailuresApart)
{
    server.reply("/silent", {.delivery = silent});
    server.reply("/stalled", {.body = "abcd", .delivery = stalled});
    server.reply("/cut", {.body = "abcd", .delivery = cut});
    server.reply("/loop", redirect(302, "/loop"));
    server.reply("/to-file", redirect(302, "file:///etc/hostname"));
    server.serve("/five", "12345");

    struct Case {
        Request request;
        Kind kind;
        ErrorCode code;
        // False where nothing can have reached the server: a refused connection, a scheme that is
        // not allowed, or a header that is rejected beforehand.
        bool sent;
    };
    constexpr auto offline = ErrorCode::offline;
    constexpr auto network = ErrorCode::network;
    // "/silent" comes twice, once for the wait for data and once for the limit on the whole
    // exchange. The last case has a line break in a header's value, which would otherwise smuggle
    // in a second header.
    const std::vector<Case> cases{
        {{.url = HttpServer::refused_url()}, Kind::unconnected, offline, false},
        {{.url = server.url("/silent"), .read_timeout = 50ms}, Kind::timed_out, offline, true},
        {{.url = server.url("/stalled"), .read_timeout = 50ms}, Kind::timed_out, offline, true},
        {{.url = server.url("/silent"), .timeout = 1s}, Kind::timed_out, offline, true},
        {{.url = server.url("/cut")}, Kind::broken, network, true},
        {{.url = server.url("/loop")}, Kind::broken, network, true},
        {{.url = server.url("/five"), .max_body = 4}, Kind::too_large, network, true},
        {{.url = "file:///etc/hostname"}, Kind::broken, network, false},
        {{.url = server.url("/to-file")}, Kind::broken, network, true},
        {{.url = server.url("/five"), .headers = {{"A", "b\r\nC: d"}}}, Kind::broken, network, false},
    };
    for (const auto& [request, kind, code, sent] : cases) {
        SCOPED_TRACE(request.url);
        const auto exchange = http.send(request);
        ASSERT_FALSE(exchange);
        EXPECT_EQ(exchange.error().kind, kind);
        EXPECT_EQ(exchange.error().error.code, code);
        // The URL reported is the one asked for, even when a redirect led elsewhere before the
        // failure.
        EXPECT_EQ(exchange.error().error.detail("url"), request.url);
        EXPECT_EQ(exchange.error().sent, sent);
    }
    // The bound is inclusive: five bytes pass with a bound of 5 and failed above with 4.
    EXPECT_EQ(must(http.fetch({.url = server.url("/five"), .max_body = 5})).body, "12345");
}

TEST_F(Send, AWholeBodyIsBoundedEvenWhenTheRequestSetsNoBound)
{
    server.serve("/five", "12345");
    server.reply("/endless", {.body = std::string(100, 'x'), .delivery = slow});
    // This bound is the client's own, for requests that bring none.
    const HttpClient bounded({.max_whole_body = 4});
    for (const auto* path : {"/five", "/endless"}) {
        const auto exchange = bounded.send({.url = server.url(path)});
        ASSERT_FALSE(exchange) << path;
        EXPECT_EQ(exchange.error().kind, Kind::too_large) << path;
    }
    // The request's own bound goes before the client's, even when it is the larger one.
    EXPECT_EQ(must(bounded.fetch({.url = server.url("/five"), .max_body = 5})).body, "12345");

    std::string streamed;
    const auto reader = [&](std::string_view piece) -> Result<void> {
        streamed += piece;
        return {};
    };
    // A streamed body is not kept in memory as a whole, so the client's bound of 4 does not apply
    // to it.
    ASSERT_TRUE(bounded.send({.url = server.url("/five")}, {.on_piece = reader}));
    EXPECT_EQ(streamed, "12345");
}

TEST_F(Send, ASteadyBodyMayTakeLongerThanTheTimeOut)
{
    const std::string body(100, 'x');
    server.reply("/", {.body = body, .delivery = slow, .pause = 250ms});
    // The two seconds limit each wait, not the sum of them. A piece comes every 250 ms, so the
    // wait starts anew long before it runs out.
    EXPECT_EQ(must(HttpClient({.timeout = 2s}).fetch({.url = server.url("/")})).body, body);
}

TEST_F(Send, OnlyATransferThatAllButStallsIsTooSlow)
{
    // A throttled link shared by every transfer in flight gives each some hundred bytes a second.
    server.reply("/throttled", {.body = std::string(300, 'x'), .delivery = slow, .pause = 300ms});
    // The pauses are much alike in both replies; what sets this one apart is how few bytes it
    // brings in each period.
    server.reply("/stalling", {.body = std::string(10, 'x'), .delivery = slow, .pause = 400ms});
    const HttpClient impatient({.slow_period = 1s});
    EXPECT_EQ(must(impatient.fetch({.url = server.url("/throttled")})).body.size(), 300U);
    EXPECT_FAILS(impatient.fetch({.url = server.url("/stalling")}), ErrorCode::offline, "slow");
}

TEST_F(Send, FollowsRedirectsByItsRule)
{
    // Another port on the same host is already another origin.
    HttpServer other;
    // A relative target, resolved against "/a". 307 keeps the method and the body, so "/b" gets
    // the same POST with its `Authorization`.
    server.reply("/a", redirect(307, "b"));
    // 303 turns the request into a GET without a body, and the change of origin takes the
    // `Authorization` away.
    server.reply("/b", redirect(303, other.url("/c")));
    other.serve("/c", "there");
    Request request{.method = Method::post, .url = server.url("/a"), .headers = {{"Authorization", "Bearer t"}}};
    request.set_body("text/plain", "form");

    EXPECT_EQ(must(http.fetch(request)).body, "there");
    const auto same_origin = server.requests("POST /b").at(0);
    EXPECT_EQ(same_origin.body + same_origin.header("authorization"), "formBearer t");
    const auto other_origin = other.requests("GET /c").at(0);
    EXPECT_EQ(other_origin.body + other_origin.header("authorization"), "");

    // Getting to "/c" takes two redirects, one more than allowed here.
    request.redirects = {.limit = 1};
    EXPECT_FAILS(http.fetch(request), ErrorCode::network, "too many redirects");
    // The step to "/b" is allowed and the one to the other server is not, so the 303 itself
    // becomes the reply.
    request.redirects = {.allow = [&](const std::string& url) { return url.starts_with(server.url("/")); }};
    EXPECT_EQ(must(http.fetch(request)).status, 303);
    request.redirects = Redirects::never();
    EXPECT_EQ(must(http.fetch(request)).body, "moved");
}

TEST_F(Send, EndsWhenTheLauncherQuits)
{
    std::stop_source quit;
    server.reply("/", {.delivery = silent});
    auto call = std::async([&] { return HttpClient({}, quit.get_token()).send({.url = server.url("/")}); });
    // Waits until the request has arrived, so that the quit interrupts a running exchange and not
    // one yet to begin.
    ASSERT_TRUE(server.wait_for_requests(1));
    quit.request_stop();
    EXPECT_EQ(call.get().error().kind, Kind::stopped);
}

TEST_F(Send, UsesTheProxiesOfTheEnvironmentOnlyWhenAskedTo)
{
    // Clears the other spellings, so that settings of the machine running the test cannot decide
    // the outcome.
    const test::ScopedEnv unset[] = {{"HTTP_PROXY", {}}, {"http_proxy", {}}, {"ALL_PROXY", {}}, {"no_proxy", {}}};
    HttpServer proxy;
    const test::ScopedEnv all("all_proxy", proxy.url());
    // Makes a new client each time, so it sees the configuration passed in. A request counts as
    // proxied when the second server was the one to receive it.
    const auto is_proxied = [&](const HttpConfig& config) {
        proxy.forget_requests();
        must(HttpClient(config).fetch({.url = server.url("/")}));
        return proxy.count() == 1;
    };

    // This exception does not match the server's address, so the proxy is used; the plain
    // configuration ignores the environment altogether.
    const test::ScopedEnv others("NO_PROXY", "example.org");
    EXPECT_TRUE(is_proxied(HttpConfig::from_env()));
    EXPECT_FALSE(is_proxied({}));
    // Overrides the variable set above. The server's address is second in the list, after a space
    // that must not get in the way.
    const test::ScopedEnv ours("NO_PROXY", "example.org, 127.0.0.1");
    EXPECT_FALSE(is_proxied(HttpConfig::from_env()));
}

TEST_F(Send, AsksTheDesktopOnlyForASchemeThatIsLeftUnset)
{
    HttpServer proxy;
    std::optional<std::string> answer = proxy.url();
    std::vector<std::string> asked;
    // Reads `answer` at the time of the call, so the test can change the reply without building a
    // new configuration.
    HttpConfig config{.fallback_proxy = [&](const std::string& url) {
        asked.push_back(url);
        return answer;
    }};
    const auto is_proxied = [&] {
        proxy.forget_requests();
        server.forget_requests();
        must(HttpClient(config).fetch({.url = server.url("/a")}));
        // The request must reach just one of the two servers, so a false result really means that
        // it went straight to the target.
        EXPECT_EQ(proxy.count() + server.count(), 1U);
        return proxy.count() == 1;
    };

    EXPECT_TRUE(is_proxied());
    EXPECT_EQ(asked, std::vector{server.url("/a")});
    answer.reset();
    EXPECT_FALSE(is_proxied());
    answer = proxy.url();
    // The desktop still names a proxy, but the exception for the host outranks it.
    config.proxies.except = "127.0.0.1";
    EXPECT_FALSE(is_proxied());

    // The proxy set for `http` is the target server itself, so the request ends up there, and the
    // desktop must not even be asked. The assignment also clears the exception set before.
    config.proxies = {.http = server.url()};
    asked.clear();
    EXPECT_FALSE(is_proxied());
    EXPECT_TRUE(asked.empty());
}

} // namespace
} // namespace q7::net
