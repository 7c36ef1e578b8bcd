/*
 * Checks how Q7idClient turns the service's replies into errors with a reason, for API requests,
 * token grants and web tickets. A local server plays back a prepared reply, and the test compares
 * the error's text or its fields. The detail `ambiguous` matters most to callers, because it marks
 * a failure after which nobody can tell whether the request took effect.
 */
#include "q7-auth/tests/service_fixture.hpp"

namespace q7::auth {
namespace {

struct Client : ServiceTest {
    Q7idClient client{net::HttpClient()};
};

using Cases = std::vector<std::pair<HttpReply, std::string>>;

// Compares whole error texts, so a detail that is added, lost or moved fails the test too. A 400
// with the code rate_limited is reported as 429, and its wait " 12" is read as 12 despite the
// space. The wait may also come from the Retry-After header, as in the case without a body.
TEST_F(Client, ApiFailuresGetTheirReasons)
{
    for (const auto& [reply, error] : Cases{
             {{404, R"({"error":"no_item","message":"Gone."})"}, "[Http] Gone. | reason=no_item | status=404"},
             {{400, R"({"error":"rate_limited","retry_after":" 12"})"},
              "[Http] Too many requests, try again in 12 seconds (id) | reason=rate_limited | retryAfter=12 | "
              "status=429"},
             {{429, R"({"error":"name_cooldown","message":"Wait.","retry_after":3600})"},
              "[Http] Wait. | reason=name_cooldown | retryAfter=3600 | status=429"},
             {{429, "", {{"Retry-After", "30"}}},
              "[Http] Too many requests, try again in 30 seconds (/x) | reason=rate_limited | retryAfter=30 | "
              "status=429"},
             {{200, ""}, "[Http] the KVN ID service answered 200 (/x) | reason=badResponse | status=200"},
             {{503, "<html>"},
              "[Offline] the KVN ID service answered 503 (/x) | ambiguous=1 | reason=offline | status=503"},
         }) {
        server.reply("/x", reply);
        EXPECT_EQ(client.request("t", {.path = "/x"}).error().to_string(), error);
    }
    // An empty body is right for a 204 and gives null, while the empty 200 above is a bad
    // response.
    server.reply("/x", {204});
    EXPECT_TRUE(must(client.request("t", {.path = "/x"})).is_null());
}

TEST_F(Client, GrantFailuresGetTheirReasons)
{
    // A gateway error stays ambiguous even when its body says invalid_grant, and so does a reply
    // that is cut off on its way. A 429 that names no wait gets 60 seconds.
    for (const auto& [reply, piece] : Cases{
             {{400, R"({"error":"invalid_grant","loi":"old"})"}, "invalid_grant) | reason=invalidGrant | server=old"},
             {{502, R"({"error":"invalid_grant"})"}, "| ambiguous=1 | reason=invalidGrant"},
             {{200, R"({"ok":false})"}, "KVN ID refused the request (app_refresh: ) | reason=authFailed"},
             {{429, "{}"}, "try again in 60 seconds (app_refresh)"},
             {{200, R"({"ok":true,"refresh_token":"r","access":"a","uid":"-5"})"}, "[Parse] bad token response: "},
             {{.body = "{}", .delivery = HttpReply::Delivery::cut}, "service (app_refresh) | ambiguous=1"},
         }) {
        server.reply("/", reply);
        const auto error = client.refresh("r", 1min).error().to_string();
        EXPECT_TRUE(error.contains(piece)) << error;
    }

    const test::ScopedEnv down("Q7_WWW_URL", test::HttpServer::refused_url());
    const auto refused = Q7idClient(net::HttpClient()).refresh("r", 1min).error();
    EXPECT_EQ(refused.reason(), "offline");
    // A refused connection carried no request to the service, so the refresh token can't have been
    // used up and the failure is not ambiguous.
    EXPECT_EQ(refused.detail("ambiguous"), "");
}

TEST_F(Client, AWebTicketMustHaveTheServicesForm)
{
    // The replies are used in order, one for each call below. The second says ok, but its ticket
    // "other" lacks the expected form and is refused.
    server.reply_in_turn("/", {{200, R"({"ok":true,"ve":"kv_1","toi":{}})"},
                               {200, R"({"ok":true,"ve":"other","toi":{}})"},
                               {401, R"({"error":"expired"})"}});
    EXPECT_EQ(must(client.web_ticket("t"))["ve"].text(), "kv_1");
    EXPECT_EQ(client.web_ticket("t").error().reason(), "authFailed");
    EXPECT_EQ(client.web_ticket("t").error().reason(), "ticketExpired");
    EXPECT_EQ(server.requests().at(0).header("authorization"), "Bearer t");
}

} // namespace
} // namespace q7::auth
