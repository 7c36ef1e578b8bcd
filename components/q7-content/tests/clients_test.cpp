/*
 * Checks the three catalog clients against a local server: what they ask, how often they ask
 * again, and which error a caller sees. A test sets replies on the FakeCatalogs server, calls a
 * client function, then looks at the result and at the requests that the server counted. Time-outs
 * are provoked with a silent reply and a limit of 20 ms, so those tests end quickly.
 */
#include "q7-content/curseforge/api.hpp"
#include "q7-content/curseforge/download.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-content/tests/fake_catalogs.hpp"

#include <numeric>

namespace q7::content {
namespace {

using test::HttpReply;
using test::must;

const HttpReply silence{.delivery = HttpReply::Delivery::silent};

class Clients : public testing::Test {
protected:
    // Needs at least one request to have been made, as back() on an empty list is undefined.
    std::string last_target() const { return server.requests().back().target; }

    FakeCatalogs server;
    // Must stay below `server`: members are built in this order, and the clients take their
    // addresses from it.
    Catalogs catalogs = server.clients();
};

TEST(ModrinthLimiter, AdmitsThreeHundredAMinuteAndHeedsAReset)
{
    ModrinthLimiter limiter;
    const auto start = Clock::now();
    for (int request = 0; request < 300; ++request) {
        ASSERT_EQ(limiter.try_admit(start), std::nullopt);
    }
    // An empty answer admits the request, and a time says when to try again. With 300 admitted at
    // `start`, the next must wait until the full minute has passed.
    EXPECT_EQ(limiter.try_admit(start + 59s), start + 60s);
    const auto later = start + 60s;
    EXPECT_EQ(limiter.try_admit(later), std::nullopt);

    using Reset = std::optional<std::uint64_t>;
    // The wait is held between a second and a minute: 0 becomes 1 s and 120 becomes 60 s. Without
    // a value it is 5 s, and as that case follows the one of 60 s, a new block also replaces a
    // longer one.
    for (const auto& [reset, wait] : {std::pair(Reset(0), 1s), {Reset(120), 60s}, {Reset(), 5s}}) {
        limiter.block(later, reset);
        EXPECT_EQ(limiter.try_admit(later), later + wait);
    }
}

TEST_F(Clients, ModrinthRetriesOnlyWhatMayPass)
{
    // Two failures of the service are followed by a good reply, whose null title must not spoil
    // the record.
    server.reply_in_turn("/mr/project/a", {{.status = 503}, {.status = 502}, {.body = R"({"id":"a","title":null})"}});
    EXPECT_OK(modrinth_project(catalogs.modrinth, "a"));

    server.reply("/mr/project/b", {.status = 503, .body = "down"});
    EXPECT_FAILS(modrinth_project(catalogs.modrinth, "b"), ErrorCode::http, "HTTP 503 Service Unavailable | body=down");
    EXPECT_FAILS(modrinth_project(catalogs.modrinth, "c"), ErrorCode::not_found);
    // One request and three retries. The project "c" has no route, and its not_found is final
    // after a single request.
    EXPECT_EQ(server.count("/mr/project/b"), 4U);
    EXPECT_EQ(server.count("/mr/project/c"), 1U);
}

TEST_F(Clients, AModrinthDeadlineCoversRetriesAndTheRateLimit)
{
    server.reply("/mr/project/silent", silence);
    EXPECT_FAILS(modrinth_project(catalogs.modrinth.within(20ms), "silent"), ErrorCode::network);

    server.reply("/mr/project/a", {.status = 429, .headers = {{"X-Ratelimit-Reset", "60"}}});
    // The wait of 60 s that the reply asks for would outlast the 50 s left, so the call gives up
    // at once instead of sleeping.
    EXPECT_FAILS(modrinth_project(catalogs.modrinth.within(50s), "a"), ErrorCode::network, "in time");
    EXPECT_EQ(server.count("/mr/project/a"), 1U);
}

TEST_F(Clients, QueriesAreEncodedAndBounded)
{
    (void)modrinth_search(catalogs.modrinth, {.query = "a b", .limit = 250, .kind = ContentKind::shader, .mc = "1.20"});
    // The limit of 250 is cut to 100. Decoded, the facets read
    // [["project_type:shader"],["versions:1.20"]].
    EXPECT_EQ(last_target(), "/mr/search?query=a%20b&index=relevance&limit=100&offset=0"
                             "&facets=%5B%5B%22project_type%3Ashader%22%5D%2C%5B%22versions%3A1.20%22%5D%5D");

    (void)cf_search(catalogs.curseforge, {.class_id = 6,
                                          .query = " Just É ",
                                          .game_version = "24w14a",
                                          .mod_loader_type = 6,
                                          .sort_field = CfSortField::released,
                                          .sort_desc = true,
                                          .index = 9990,
                                          .page_size = 80});
    // The query is trimmed and put in lower case, the É included. The page of 80 is cut to 50 and
    // the index of 9990 to 9950, so that the two add up to 10000. The snapshot version is left
    // out.
    EXPECT_EQ(last_target(), "/cf/mods/search?classId=6&searchFilter=just%20%C3%A9&modLoaderType=6&sortField=11"
                             "&sortOrder=desc&index=9950&pageSize=50");
    (void)cf_search(catalogs.curseforge, {.query = "x", .mod_loader_type = 7, .sort_field = CfSortField::rating});
    EXPECT_EQ(last_target(), "/cf/mods/search?searchFilter=x&sortField=12&sortOrder=asc&index=0&pageSize=1");

    (void)hub_search(catalogs.hub, {.q = " ", .type = {"mod", "datapack"}, .mc = "", .page = 0, .mc_any = true});
    // Blank and empty filters disappear from the query, and the page 0 is raised to 1.
    EXPECT_EQ(last_target(), "/hub/search?type=mod,datapack&page=1&limit=1");

    (void)hub_by_external(catalogs.hub, {5, 3, 5}, {"a,b", "c"});
    // The numbers are sorted and lose their repeat. "a,b" is dropped, since a comma separates the
    // ids in this query.
    EXPECT_EQ(last_target(), "/hub/by-external?cf=3,5&mr=c");
}

TEST_F(Clients, TheGatewayIsAskedInBatchesAndOnlyOnce)
{
    server.reply("POST /cf/mods/files", {.body = R"({"data":[{"id":1}]})"});
    std::vector<std::uint32_t> ids(250);
    // Filled from the back, the ids run from 250 down to 1, and the extra 1 is a repeat. The body
    // that starts with 1,2 below shows that they are sorted before they are sent.
    std::iota(ids.rbegin(), ids.rend(), 1);
    ids.push_back(1);
    // The 250 different ids take three batches, and each reply holds one file. The second call
    // adds no request, so the count stays at 3.
    EXPECT_EQ(must(cf_files(catalogs.curseforge, ids)).size(), 3U);
    EXPECT_OK(cf_files(catalogs.curseforge, ids));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_TRUE(requests[0].body.starts_with(R"({"fileIds":[1,2,)"));
    EXPECT_EQ(requests[0].header("x-q7-device"), "test-device");

    // A match carries whole file records, so a thousand of them could outgrow what a reply may hold.
    server.reply("POST /cf/fingerprints/432", {.body = R"({"data":{}})"});
    EXPECT_OK(cf_fingerprint_matches(catalogs.curseforge, ids));
    EXPECT_EQ(server.count("/cf/fingerprints/432"), 3U);
}

TEST_F(Clients, AReplyTooLargeToReadIsNeitherAskedForAgainNorHeldAgainstItsSource)
{
    // The bodies are valid JSON followed by 100 blanks, so the limit of 64 bytes is the one thing
    // wrong with them.
    const net::HttpClient bounded({.base_delay = 1ms, .max_whole_body = 64});
    auto curseforge = catalogs.curseforge;
    auto modrinth = catalogs.modrinth;
    curseforge.http = modrinth.http = bounded;
    const std::string padding(100, ' ');
    server.reply("/cf/mods/1", {.body = R"({"data":{"id":1}})" + padding});
    server.reply("/mr/project/a", {.body = R"({"id":"a"})" + padding});

    EXPECT_FAILS(cf_mod(curseforge, 1), ErrorCode::parse, "too large");
    EXPECT_EQ(cf_disabled_reason(curseforge), std::nullopt);
    EXPECT_FAILS(modrinth_project(modrinth, "a"), ErrorCode::parse, "too large");
    EXPECT_EQ(server.count("/mr/project/a"), 1U);
}

TEST_F(Clients, TheGatewayIsDisabledOnlyByItsOwnFailures)
{
    // The reply, the reason of the error, the reason for which the gateway is then disabled, or ""
    // when it is not, and the number of calls made. The 429 without a Retry-After is tried once
    // more. The largest 64-bit number as retry_after must not upset the reckoning of the wait.
    const std::vector<std::tuple<HttpReply, std::string, std::string, std::size_t>> cases{
        {{.status = 400}, "cfBadRequest", "", 1},
        {{.status = 403, .body = R"({"error":"blocked"})"}, "cfBlocked", "", 1},
        {{.status = 301, .headers = {{"Location", "/"}}}, "cfHttp", "", 1},
        {{.status = 410}, "cfUnavailable", "", 1},
        {{.status = 429}, "cfRateLimited", "", 2},
        {{.status = 429, .headers = {{"Retry-After", "4"}}}, "cfRateLimited", "", 1},
        {{.status = 429, .body = R"({"scope":"global_day"})"}, "cfDisabled", "global", 1},
        {{.status = 503, .body = R"({"error":"cf_disabled","retry_after":18446744073709551615})"},
         "cfDisabled",
         "cf_disabled",
         1},
        {{.status = 502}, "cfDisabled", "upstream", 1},
        {{.body = "half of it", .delivery = HttpReply::Delivery::cut}, "cfDisabled", "network", 1},
    };
    for (const auto& [reply, reason, why, calls] : cases) {
        // A new client for each case, as the disabled state and the count of calls live in
        // `shared` and would leak into the next.
        const auto client = server.clients().curseforge;
        server.reply("/cf/mods/1", reply);
        EXPECT_EQ(cf_mod(client, 1).error().reason(), reason);
        EXPECT_EQ(cf_disabled_reason(client).value_or(""), why) << reason;
        EXPECT_EQ(client.shared->calls, calls) << reason;
    }

    auto& client = catalogs.curseforge;
    server.cf_mod(2, "cached");
    ASSERT_OK(cf_mod(client, 2));
    server.reply("/cf/mods/1", silence);
    // Here the caller's own deadline runs out, which says nothing about the gateway. Below, the
    // client's patience runs out; that disables the gateway, and even mod 2, which was read
    // before, is refused.
    EXPECT_FAILS(cf_mod(client.within(20ms), 1), ErrorCode::network);
    EXPECT_EQ(cf_disabled_reason(client), std::nullopt);
    client.patience = 20ms;
    EXPECT_FAILS(cf_mod(client, 1), ErrorCode::network, "did not answer");
    EXPECT_FAILS(cf_mod(client, 2), ErrorCode::network, "why=timeout");
}

TEST_F(Clients, AGatewayDownloadIsWholeOrAbsent)
{
    const test::TempDir dir;
    const auto download = [&](std::vector<HttpReply> replies) {
        server.reply_in_turn("/cf/dl/7", std::move(replies));
        return cf_download(catalogs.curseforge, 7, 1000, dir / "file");
    };
    const auto redirect = [](const char* url) { return HttpReply{.status = 302, .headers = {{"Location", url}}}; };

    EXPECT_TRUE(std::holds_alternative<CfRedirect>(must(download({redirect("https://edge.forgecdn.net/a")}))));
    EXPECT_FAILS(download({redirect("https://evil.org/a")}), ErrorCode::unsupported, "cfBadRedirect");
    // 2025 bytes are too many for the 1000 announced, while the 3 bytes of "jar" pass further
    // down: the size is not compared exactly.
    EXPECT_FAILS(download({{.body = std::string(2025, 'x')}}), ErrorCode::size_mismatch);
    EXPECT_FAILS(download({{.body = "half of it", .delivery = HttpReply::Delivery::cut}}), ErrorCode::network,
                 "cfDown");
    EXPECT_FAILS(download({{.status = 429}}), ErrorCode::http, "cfRateLimited");
    EXPECT_TRUE(test::files_below(dir.path()).empty());

    // Three refusals for the rate are waited out and the fourth reply gives the file, whereas
    // cf_mod above gives up after its second call.
    EXPECT_OK(download({{.status = 429}, {.status = 429}, {.status = 429}, {.body = "jar"}}));
    EXPECT_EQ(test::read(dir / "file"), "jar");

    catalogs.curseforge.patience = 20ms;
    EXPECT_FAILS(download({silence}), ErrorCode::network, "did not start in time");
    // A download that is slow to start does not disable the gateway, unlike a slow cf_mod.
    EXPECT_EQ(cf_disabled_reason(catalogs.curseforge), std::nullopt);
}

TEST_F(Clients, TheCatalogsFailuresHaveReasons)
{
    for (const auto& [status, reason] : std::map<int, std::string>{
             {403, ""}, {404, "hubNotFound"}, {410, "hubGone"}, {429, "hubRateLimited"}, {503, "hubUnreachable"}}) {
        server.reply("/hub/project/a:b", {.status = status});
        EXPECT_EQ(fetch_hub_project(catalogs.hub, "a:b").error().reason(), reason);
    }
    server.reply("/hub/project/a:b", silence);
    EXPECT_FAILS(fetch_hub_project(catalogs.hub.within(20ms), "a:b"), ErrorCode::network, "hubUnreachable");
    // An id that the catalog does not know is an empty answer and not an error.
    EXPECT_FALSE(must(hub_resolve(catalogs.hub, "unknown", "1.20.1", LoaderKind::fabric)));
}

TEST_F(Clients, ATicketMustBeForTheFileAndSafeToFollow)
{
    const std::string md5(32, 'a');
    const auto fetch = [&](const Ticket& ticket) {
        server.answer("POST /hub/dl-ticket", ticket);
        return fetch_download_ticket(catalogs.hub, md5);
    };
    // The digest is compared without regard to case.
    EXPECT_OK(fetch({.url = "https://files.org/a", .md5 = std::string(32, 'A')}));
    EXPECT_FAILS(fetch({.url = "https://files.org/a", .md5 = std::string(32, 'b')}), ErrorCode::parse,
                 "different file");
    // The host merely begins like the loopback address. The fixture allows downloads from
    // loopback, so a check of the prefix alone would let this one pass.
    EXPECT_FAILS(fetch({.url = "http://127.0.0.1.evil.org/a", .md5 = md5}), ErrorCode::unsupported, "not https");
}

} // namespace
} // namespace q7::content
