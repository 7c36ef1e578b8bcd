/*
 * Checks how small documents are fetched: first with retries over several URLs, then through a
 * cached copy on disk. The server's replies are scripted in advance, and the number and order of
 * requests show which attempts were made. The cache tests share one URL, one cache path and one
 * reader that rejects pages, and tell by a short text whether bytes are new, cached or stale.
 */
#include "q7-net/get.hpp"
#include "q7-net/retry.hpp"
#include "q7-net/tests/fixture.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

namespace q7::net {
namespace {

using Paths = std::vector<std::string>;
using Get = NetTest;

TEST_F(Get, MirrorsRotateUntilOneAnswers)
{
    // "/a" is never served, and "/b" answers only the second time, so two full rounds are needed.
    server.reply_in_turn("/b", {{.status = 503}, {.body = "found"}});
    EXPECT_EQ(must(get_with_retry(http, {server.url("/a"), server.url("/b")})), "found");
    EXPECT_EQ(asked(), (Paths{"/a", "/b", "/a", "/b"}));

    const Paths down{HttpServer::refused_url("/1"), HttpServer::refused_url("/2"), HttpServer::refused_url("/3")};
    // Five attempts over three URLs go 1, 2, 3, 1, 2, so the last error names the second URL.
    EXPECT_FAILS(get_with_retry(http, down), ErrorCode::offline, "url=" + down[1]);
    EXPECT_FAILS(get_with_retry(http, {}), ErrorCode::other, "no URL");
}

TEST_F(Get, ASingleUrlIsTriedAgainOnlyForAPassingStatus)
{
    // With a single URL a lasting status ends the matter after one request, while a passing one
    // uses the first attempt and all four retries. 599 is in no table but still counts as a server
    // error.
    for (const auto& [status, requests, message] : std::vector<std::tuple<int, std::size_t, std::string>>{
             {404, 1, "HTTP 404 Not Found"},
             {408, 5, "HTTP 408 Request Timeout"},
             {429, 5, "HTTP 429 Too Many Requests"},
             {599, 5, "HTTP 599 <unknown status code>"},
         }) {
        server.forget_requests();
        server.reply("/", {.status = status});
        EXPECT_FAILS(get_with_retry(http, {server.url("/")}), ErrorCode::http, message + " | status=");
        EXPECT_EQ(server.count(), requests) << status;
    }
    EXPECT_EQ(HttpClient().retry_delay(3), 3200ms);
    // Six failures later the wait is 8 times as long, where doubling each time would make it 64
    // times: the growth is capped.
    EXPECT_EQ(HttpClient().retry_delay(9), 25600ms);
}

TEST_F(Get, ABodyBeyondTheBoundIsNotAskedForAgain)
{
    server.serve("/five", "12345");
    // The retries are left at their default, so the single request shows that the size ended it:
    // the body would be as long again.
    const HttpClient bounded({.base_delay = 1ms, .max_whole_body = 4});
    EXPECT_FAILS(get_with_retry(bounded, {server.url("/five")}), ErrorCode::network, "the reply is too large");
    EXPECT_EQ(server.count(), 1U);
}

TEST_F(Get, EachAttemptAtADocumentHasADeadline)
{
    server.reply("/", {.body = std::string(100, 'x'), .delivery = slow, .pause = 100ms});
    // The server keeps sending pieces, so it is never silent for long; only a limit on the whole
    // attempt can end this.
    const HttpClient impatient({.base_delay = 1ms, .document_timeout = 200ms, .retries = 1});
    EXPECT_FAILS(get_with_retry(impatient, {server.url("/")}), ErrorCode::offline, "timed out");
    // The reader takes anything, which leaves the deadline as the only cause of failure.
    EXPECT_FAILS(
        get_cached(impatient, server.url("/"), dir / "cached", [](std::string_view) { return Result<void>(); }),
        ErrorCode::offline, "timed out");
    // Two calls, each with a first attempt and one retry.
    EXPECT_EQ(server.count(), 4U);
}

TEST_F(Get, AReservedNameThatDoesNotResolveDropsOut)
{
    Paths tried;
    const Paths urls{"https://api.x.invalid", "https://x.org"};
    // Fails every attempt without using the network. The reserved name is tried once and costs
    // nothing; the other name does not resolve either, but gets its first attempt and both
    // retries.
    EXPECT_FALSE(with_retries(http, urls, 2, [&](const std::string& url) -> Attempt {
        tried.push_back(url);
        return std::unexpected(Failure{.kind = Failure::Kind::unresolved});
    }));
    EXPECT_EQ(tried, (Paths{urls[0], urls[1], urls[1], urls[1]}));
}

struct Cached : NetTest {
    /// The bytes, and where they came from.
    static std::string told(const Result<Fetched>& result)
    {
        // A failed result fails the test here, so callers compare only the text.
        const auto fetched = must(result);
        return fetched.bytes + (fetched.from_cache ? " cached" : "") + (fetched.stale ? " stale" : "");
    }

    /// Takes anything but a page.
    static Result<void> read(std::string_view bytes)
    {
        // A leading "<" is enough to be taken for a page, such as an error page sent with status
        // 200.
        return bytes.starts_with('<') ? ErrorInfo(ErrorCode::parse, "a page") : Result<void>();
    }

    // These initializers use the base's server and directory, which are complete before the
    // members here are set.
    const std::string url = server.url("/all.json");
    const fs::path cache = dir / "meta/all.json";
};

TEST_F(Cached, RevalidatesByETag)
{
    // The first reply brings a tag, the second confirms it, and the third brings new bytes without
    // a tag.
    server.reply_in_turn("*", {{.body = "one", .headers = {{"ETag", "W/\"1\""}}}, {.status = 304}, {.body = "two"}});
    EXPECT_EQ(told(get_cached(http, url, cache, read)), "one");
    EXPECT_EQ(told(get_cached(http, url, cache, read)), "one cached");
    EXPECT_EQ(told(get_cached(http, url, cache, read)), "two");

    EXPECT_EQ(server.requests().at(1).header("if-none-match"), "W/\"1\"");
    // No tag file is left beside the copy. The old tag must go with the old bytes, or a later 304
    // would vouch for the wrong ones.
    EXPECT_EQ(test::files_below(dir.path()), Paths{"meta/all.json"});
    EXPECT_EQ(test::read(cache), "two");
}

TEST_F(Cached, FallsBackToTheCopyAfterTwoAttempts)
{
    // A 304 without a copy yields no bytes, so it is tried again until the attempts run out.
    server.reply("*", {.status = 304});
    EXPECT_FAILS(get_cached(http, url, cache, read), ErrorCode::http,
                 "304 but nothing cached | cache=" + cache.string());
    EXPECT_EQ(server.count(), 5U);

    test::write(cache, "old");
    // With a copy at hand a 500 is retried only once rather than four times, and a 404 not at all.
    for (const auto& [status, requests] : {std::pair(500, 2U), std::pair(404, 1U)}) {
        server.forget_requests();
        server.reply("*", {.status = status});
        EXPECT_EQ(told(get_cached(http, url, cache, read)), "old cached stale");
        EXPECT_EQ(server.count(), requests);
    }
    EXPECT_EQ(told(get_cached(http, HttpServer::refused_url(), cache, read)), "old cached stale");
}

TEST_F(Cached, OnlyWhatTheReaderTakesIsStoredOrGiven)
{
    server.serve("*", "<html>");
    // The status was fine, but the reader's refusal keeps the page from being stored, and there is
    // no older copy to give.
    EXPECT_FAILS(get_cached(http, url, cache, read), ErrorCode::parse, "a page | cache=" + cache.string() + " | url=");
    EXPECT_FALSE(fs::exists(cache));

    test::write(cache, "good");
    EXPECT_EQ(told(get_cached(http, url, cache, read)), "good cached stale");
    EXPECT_EQ(test::read(cache), "good");

    // Now the stored copy itself is one that the reader refuses, although it has a tag.
    test::write(cache, "<stored page>");
    test::write(os::path_with_suffix(cache, ".etag"), "\"1\"");
    server.forget_requests();
    // The tag must not be sent, because a 304 would only confirm useless bytes. The server answers
    // 304 all the same, and the next attempt gets the new body.
    server.reply_in_turn("*", {{.status = 304}, {.body = "new"}});
    EXPECT_EQ(told(get_cached_fresh(10min, http, url, cache, read)), "new");
    EXPECT_EQ(server.requests().at(0).header("if-none-match"), "");
    EXPECT_EQ(test::read(cache), "new");
}

TEST_F(Cached, AYoungCopyNeedsNoRequestAndA304MakesItYoung)
{
    server.reply("*", {.status = 304});
    test::write(cache, "old");
    // At 9 minutes the copy is young enough. At 11 it is asked about once, and the 304 renews its
    // time, so the second call needs no request. An age of -5 minutes is a time in the future,
    // which does not count as young.
    for (const auto& [age, requests] : {std::pair(9min, 0U), std::pair(11min, 1U), std::pair(-5min, 1U)}) {
        server.forget_requests();
        must(os::set_modified(cache, now() - age));
        EXPECT_EQ(told(get_cached_fresh(10min, http, url, cache, read)), "old cached");
        EXPECT_EQ(told(get_cached_fresh(10min, http, url, cache, read)), "old cached");
        EXPECT_EQ(server.count(), requests);
    }
}

} // namespace
} // namespace q7::net
