/*
 * Runs the ensuring of files against a local HTTP server and a real index, and reads from the
 * counts which way each file was judged: trusted by its row, hashed, found wrong or fetched. Tests
 * publish files, ensure them once to fill the index, then alter the disk, the expected digests or
 * the server before the next pass.
 */
#include "q7-store/ensure.hpp"
#include "q7-store/tests/store_fixture.hpp"
#include "tests/support/http_server.hpp"

namespace q7::store {
namespace {

class Ensure : public StoreFixture {
protected:
    void publish(const std::string& name)
    {
        const auto body = "body of " + name;
        server.serve("/" + name, body);
        files.push_back({{server.url("/" + name)}, RelPath::trusted(name), body.size(), {.sha1 = net::sha1_hex(body)}});
    }

    // Root and files are filled in here, so a test passes only the options it is about.
    Result<EnsureCounts> ensure(EnsureRequest request = {})
    {
        request.root = root;
        request.files = files;
        return ensure_files(http, index, request);
    }

    /// Changes the content, but neither the size nor the modification time.
    void damage_unseen(const std::string& name) const
    {
        // The time is taken before the write, which would change it. Both texts have the same
        // length, so only the digest can tell them apart.
        const auto modified = fs::last_write_time(root / name);
        fs::last_write_time(test::write(root / name, "BODY OF " + name), modified);
    }

    bool has_row(const std::string& name)
    {
        return must(index.load(std::array{(root / name).native()}))[0].has_value();
    }

    test::HttpServer server;
    net::HttpClient http{{.retries = 0}};
    FileIndex index{paths};
    fs::path root = paths.shared_dir();
    std::vector<net::FileSpec> files;
};

TEST_F(Ensure, ASecondPassOverIntactFilesDownloadsAndHashesNothing)
{
    publish("a");
    publish("deep/b");
    // The second file has no digest to compare with. The bytes are 9 for "body of a" and 14 for
    // "body of deep/b", 23 in all.
    files.back().hashes = {};
    EXPECT_EQ(must(ensure()), (EnsureCounts{.total = 2, .fetched = 2, .fetched_bytes = 23}));

    // Only a pass that reads the file could notice this.
    damage_unseen("a");
    // A new index on the same paths has to find the rows on disk, not in the first one's memory.
    FileIndex reopened(paths);
    EXPECT_EQ(must(ensure_files(http, reopened, {root, files})), (EnsureCounts{.total = 2, .trusted = 2}));
    EXPECT_EQ(server.count(), 2);

    // Without the index `a` is hashed, found wrong and fetched again. `deep/b` has no digest, so
    // it counts in the total alone.
    EXPECT_EQ(must(ensure({.no_index = true})),
              (EnsureCounts{.total = 2, .hashed = 1, .wrong = 1, .fetched = 1, .fetched_bytes = 9}));
    EXPECT_EQ(test::read(root / "a"), "body of a");
}

TEST_F(Ensure, WhatNoRowVouchesForIsExaminedAndReportedInOrder)
{
    for (const auto* name : {"link", "touched", "gone", "longer", "new-digest", "sound"}) {
        publish(name);
    }
    must(ensure());
    fs::rename(root / "link", home / "elsewhere");
    fs::create_symlink(home / "elsewhere", root / "link");
    fs::last_write_time(root / "touched", fs::last_write_time(root / "touched") + 1us);
    fs::remove(root / "gone");
    test::write(root / "longer", "body of longer!");
    // Index 4 is "new-digest": its bytes stay as they were, but another digest is now expected of
    // them.
    files[4].hashes.sha1 = net::sha1_hex("another");

    const auto missing = must(find_missing(index, root, files));

    // The one file hashed is "touched", whose time alone changed. It passes and gets a new row,
    // which is why the next pass trusts two.
    EXPECT_EQ(missing.counts, (EnsureCounts{.total = 6, .trusted = 1, .hashed = 1, .wrong = 3}));
    EXPECT_THAT(missing.files, ElementsAre(files[0], files[2], files[3], files[4]));
    EXPECT_FALSE(has_row("link") || has_row("gone") || has_row("longer") || has_row("new-digest"));
    EXPECT_EQ(must(find_missing(index, root, files)).counts.trusted, 2);
    EXPECT_FAILS(ensure({.verify_only = true}), ErrorCode::hash_mismatch, "first=link | missing_or_bad=4 | ok=2");
    EXPECT_EQ(server.count(), 6);
}

TEST_F(Ensure, NoRowVouchesForAFileWhoseDownloadFailed)
{
    publish("a");
    publish("b");
    test::write(root / "a", "BODY OF a");
    server.reply("/a", {.status = 404});

    EXPECT_FAILS(ensure(), ErrorCode::http);

    EXPECT_FALSE(has_row("a"));
    server.serve("/a", "body of a");
    // Only `a` is left to fetch: `b` was kept from the pass that failed.
    EXPECT_EQ(must(ensure()).fetched, 1);
    EXPECT_EQ(test::read(root / "a"), "body of a");
}

TEST_F(Ensure, ADatabaseThatDoesNotOpenIsTriedAgain)
{
    publish("a");
    test::write(paths.database_path(), "this is no database");
    EXPECT_FAILS(ensure(), ErrorCode::database, "db=");

    fs::remove(paths.database_path());
    EXPECT_OK(ensure());
}

TEST_F(Ensure, AStopEndsTheHashing)
{
    publish("a");
    must(ensure());
    std::stop_source stop;
    stop.request_stop();

    EXPECT_EQ(find_missing(index, root, files, {.no_index = true, .stop = stop.get_token()}).error(),
              ErrorInfo::stopped());
}

} // namespace
} // namespace q7::store
