/*
 * Runs file downloads against a local server and checks the bytes on disk, the requests made and
 * the errors reported. Each test sets up the server's replies, builds specs whose size and SHA-1
 * come from the expected bytes, and downloads into a temporary directory. Serving something other
 * than the spec's bytes is how a test provokes a mismatch. Single files come first, then files
 * fetched in ranges, then batches.
 */
#include "q7-base/guarded.hpp"
#include "q7-base/random.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-net/download.hpp"
#include "q7-net/tests/fixture.hpp"

#include <sys/resource.h>

#include <csignal>
#include <future>
#include <set>

namespace q7::net {
namespace {

using Texts = std::vector<std::string>;

struct Download : NetTest {
    // Size and hash are those of `bytes`, whatever the server will really send for that name.
    FileSpec spec_of(const std::string& name, std::string_view bytes) const
    {
        return {{server.url("/" + name)}, RelPath::trusted(name), bytes.size(), {.sha1 = sha1_hex(bytes)}};
    }

    // Segments may arrive in any order, so the ranges are compared as a multiset, which still
    // counts repeats. A request without a `Range` header adds an empty string.
    std::multiset<std::string> ranges_asked() const
    {
        std::multiset<std::string> ranges;
        for (const auto& request : server.requests()) {
            ranges.insert(request.header("range"));
        }
        return ranges;
    }
};

TEST_F(Download, MirrorsRotateUntilTheBytesAreRight)
{
    server.serve("/wrong", "wrong");
    server.serve("/lib/a.jar", "right");
    auto spec = spec_of("lib/a.jar", "right");
    // Both bad mirrors go before the good one, so the download has to pass a missing file and a
    // wrong one first.
    spec.urls.insert(spec.urls.begin(), {server.url("/missing"), server.url("/wrong")});

    ByteCounter received;
    Texts reported;
    const ProgressReporter progress(7, [&](Progress report) { reported.push_back(json::compact(report)); });
    EXPECT_EQ(must(download_file(http, spec, dir.path(), progress, &received)), 5U);
    EXPECT_EQ(asked(), (Texts{"/missing", "/wrong", "/lib/a.jar"}));
    EXPECT_EQ(test::read(dir / "lib/a.jar"), "right");
    // The counter includes the five rejected bytes of "wrong" besides the five of "right", while
    // the returned size is that of the file alone.
    EXPECT_EQ(received, 10U);
    // One report for the file, although it took three attempts.
    EXPECT_EQ(reported, Texts{R"({"kind":"file","id":7,"path":"lib/a.jar"})"});
}

TEST_F(Download, AFailureLeavesTheOldTargetAndNoPartFile)
{
    const auto target = test::write(dir / "f", "old");
    // The directory must hold the old file and nothing else, which also shows that no partial file
    // stays behind.
    const auto expect_failure = [&](const HttpClient& client, ErrorCode code) {
        EXPECT_FAILS(download_file(client, spec_of("f", "right"), dir.path()), code, "path=" + target.string());
        EXPECT_EQ(test::files_below(dir.path()), Texts{"f"});
        EXPECT_EQ(test::read(target), "old");
    };
    // Five requests are the first attempt and four retries. A 404 is lasting and there is no other
    // URL, so it is asked for once; a 304 counts as passing for downloads and uses up all five.
    for (const auto& [reply, code, requests] : std::vector<std::tuple<HttpReply, ErrorCode, std::size_t>>{
             {{.body = "wrong"}, ErrorCode::hash_mismatch, 5},
             {{.body = "righ"}, ErrorCode::size_mismatch, 5},
             {{.body = "right and more"}, ErrorCode::size_mismatch, 5},
             {{.body = "right", .delivery = cut}, ErrorCode::network, 5},
             {{.status = 404, .body = "no such file"}, ErrorCode::http, 1},
             {{.status = 304}, ErrorCode::http, 5},
         }) {
        SCOPED_TRACE(reply.body);
        server.forget_requests();
        server.reply("/f", reply);
        expect_failure(http, code);
        EXPECT_EQ(server.count(), requests);
    }

    // Without retries the stalled reply has to be waited out only once.
    server.reply("/f", {.body = "right", .delivery = stalled});
    expect_failure(HttpClient({.timeout = 100ms, .retries = 0}), ErrorCode::offline);
}

// A limit on file size stands in for the full disk: the body has 2 MiB and a write may reach only
// 1 MiB.
TEST_F(Download, AFullDiskIsAnIoError)
{
    const auto target = test::write(dir / "f", "old");
    const std::string bytes(2 * MiB, 'x');
    server.serve("/f", bytes);

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // The limit holds for the whole process, so it must be lifted again however the test ends.
    const ScopeExit restore([&] { setrlimit(RLIMIT_FSIZE, &usual); });
    // Only the soft limit drops. With the hard limit kept, the process may raise it again without
    // privileges.
    const rlimit one_mib{.rlim_cur = MiB, .rlim_max = usual.rlim_max};
    // By default this signal ends the process. When it is ignored, the write past the limit fails
    // with an error that the download can report.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &one_mib);

    EXPECT_FAILS(download_file(http, spec_of("f", bytes), dir.path()), ErrorCode::io, "path=" + target.string());
    EXPECT_EQ(test::files_below(dir.path()), Texts{"f"});
    EXPECT_EQ(test::read(target), "old");
}

TEST_F(Download, ALargeFileComesInFourRangesOrElseInOneStream)
{
    // A quarter of 40,000,001 bytes, rounded up, is 10,000,001: three segments have that length
    // and the last has the remaining 9,999,998.
    const auto bytes = random_bytes(40'000'001);
    const auto spec = spec_of("big", bytes);

    server.serve("/big", bytes);
    EXPECT_EQ(must(download_file(http, spec, dir / "ranged")), bytes.size());
    // The request for one byte finds out whether the server answers with ranges; the other four
    // cover the file without gap or overlap.
    EXPECT_EQ(ranges_asked(), (std::multiset<std::string>{"bytes=0-0", "bytes=0-10000000", "bytes=10000001-20000001",
                                                          "bytes=20000002-30000002", "bytes=30000003-40000000"}));
    // Compared inside `EXPECT_TRUE` so that a failure does not print 40 MB.
    EXPECT_TRUE(test::read(dir / "ranged/big") == bytes);

    server.forget_requests();
    // This fixed reply ignores `Range` and sends everything with status 200, so the file is then
    // asked for once more without a range.
    server.reply("/big", {.body = bytes});
    EXPECT_EQ(must(download_file(http, spec, dir / "whole")), bytes.size());
    EXPECT_EQ(ranges_asked(), (std::multiset<std::string>{"bytes=0-0", ""}));
    EXPECT_TRUE(test::read(dir / "whole/big") == bytes);
}

TEST_F(Download, RangesThatDoNotAddUpToTheFileFail)
{
    // A threshold of 4 bytes makes even this 8-byte file go in segments. One transfer at a time
    // fixes the order of the requests, and without retries the first failure is the one reported.
    const HttpClient client({.max_parallel = 1, .segment_threshold = 4, .retries = 0});
    const auto download = [&] { return download_file(client, spec_of("f", "12345678"), dir.path()); };

    server.serve("/f", "123456789");
    EXPECT_FAILS(download(), ErrorCode::size_mismatch, "actual=9 | expected=8");
    // The length is right, so only the hash can tell.
    server.serve("/f", "87654321");
    EXPECT_FAILS(download(), ErrorCode::hash_mismatch);
    // The first reply promises ranges for a file of 8 bytes, but the second answers a segment with
    // the whole file. Its bytes would not belong at the segment's place, so the status alone must
    // fail it.
    server.reply_in_turn(
        "/f", {{.status = 206, .body = "1", .headers = {{"Content-Range", "bytes 0-0/8"}}}, {.body = "12345678"}});
    EXPECT_FAILS(download(), ErrorCode::http, "segment returned HTTP 200 OK");
    EXPECT_EQ(test::files_below(dir.path()), Texts{});
}

TEST_F(Download, ABatchRunsSixteenTransfersOnReusedConnections)
{
    constexpr std::size_t files = 200;
    server.on("*", [&](const HttpRequest& request) {
        // Holds each reply until 16 requests have come in. With fewer transfers at a time the
        // first ones would wait in vain.
        EXPECT_TRUE(server.wait_for_requests(16));
        return HttpReply{.body = request.path};
    });
    std::vector<FileSpec> specs;
    for (std::size_t i = 0; i < files; ++i) {
        const auto name = std::to_string(1000 + i);
        specs.push_back(spec_of(name, "/" + name));
    }
    // Guarded because reports may come from another thread than the one that reads the last of
    // them.
    Guarded<std::string> last_report;
    const ProgressReporter progress(1, [&](Progress report) { *last_report.lock() = json::compact(report); });

    const auto done = must(download_files(http, specs, dir.path(), progress));
    EXPECT_EQ(done.files, files);
    // Each body is its path, "/1000" to "/1199", so 200 files of 5 bytes make the 1000 bytes in
    // the last report.
    EXPECT_EQ(done.bytes, 5 * files);
    EXPECT_EQ(last_report.copy(), R"({"kind":"bytes","id":1,"done":1000,"total":1000,"bps":0})");

    std::set<int> connections;
    // Each open connection has its own client port, so 16 distinct ports for 200 requests show
    // that connections were reused.
    for (const auto& request : server.requests()) {
        connections.insert(request.client_port);
    }
    EXPECT_EQ(connections.size(), 16U);
}

TEST_F(Download, ABatchMergesEntriesAndOutlastsFailures)
{
    server.serve("/mirror", "a");
    // `again` and `bare` share a path but not a URL, and only `again` knows size and hash.
    auto again = spec_of("a", "a");
    again.urls = {server.url("/mirror")};
    const FileSpec bare{{server.url("/a")}, again.path};

    // The same path with the hashes of "a" and of "b" cannot be met by one file, so the batch
    // fails before it sends anything.
    EXPECT_FAILS(download_files(http, {bare, again, spec_of("a", "b")}, dir.path()), ErrorCode::hash_mismatch,
                 "two entries share a path");
    EXPECT_EQ(server.count(), 0U);

    // "/x" and "/y" are not served and make the two failures. The merged entry still arrives in
    // between: "/a" is missing, and the mirror taken over from `again` is asked just once.
    EXPECT_FAILS(download_files(http, {spec_of("x", ""), bare, spec_of("y", ""), again}, dir.path()), ErrorCode::http,
                 "failed_files=2");
    EXPECT_EQ(test::files_below(dir.path()), Texts{"a"});
    EXPECT_EQ(server.count("/mirror"), 1U);
}

TEST_F(Download, AQuitEndsABatchAndItsWaits)
{
    std::stop_source quit;
    // With a wait of an hour between attempts, the test would hang if a quit did not cut it short.
    // One transfer at a time keeps the other files queued behind the stalled one.
    const HttpClient client({.base_delay = 1h, .max_parallel = 1}, quit.get_token());
    server.reply("*", {.body = "stalled", .delivery = stalled});
    auto batch = std::async([&] {
        return download_files(client, {spec_of("a", "stalled"), spec_of("b", "stalled"), spec_of("c", "")}, dir.path());
    });
    // The quit must meet a transfer that is already under way.
    ASSERT_TRUE(server.wait_for_requests(1));
    quit.request_stop();
    EXPECT_FAILS(batch.get(), ErrorInfo::stopped().code, ErrorInfo::stopped().message);
    EXPECT_EQ(test::files_below(dir.path()), Texts{});
}

} // namespace
} // namespace q7::net
