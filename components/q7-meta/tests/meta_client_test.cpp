/*
 * Runs the metadata client against a local test server that plays both the mirror and the game's
 * own host. The fixture publishes one version, and its `eager_client` asks again on every fetch,
 * so tests can change the server's answers between two calls and see which source or cached copy
 * wins. Later tests cover the digest check on version documents and the walk along stored
 * profiles. The last two need no server: they check how mirror URLs are formed and how the cache
 * lifetime is read from the environment.
 */
#include "q7-meta/meta_client.hpp"
#include "q7-meta/mirror.hpp"
#include "q7-meta/tests/game_host.hpp"
#include "q7-meta/versions.hpp"

namespace q7::meta {
namespace {

using test::must;

class Metadata : public testing::Test, public test::GameHost {
protected:
    // The spaces in the id also put file names and URL encoding to the test.
    Metadata() { publish({.id = "1.14 Pre 4"}); }

    /// Has a mirror, and never trusts its cache without asking.
    MetaClient eager_client() const
    {
        // With a lifetime of zero a cached manifest is stale at once, so each fetch goes to the
        // network.
        auto eager = config();
        eager.mirror_base = server.url("/mirror");
        eager.cache_ttl = 0s;
        return {paths, http, eager};
    }

    const std::string mirrored_manifest = "/mirror/mojang/version_manifest_v2.json";
};

TEST_F(Metadata, AFreshManifestIsNotAskedForAgain)
{
    const MetaClient client(paths, http, config());
    const auto first = must(client.fetch_version_manifest());

    EXPECT_EQ(must(client.fetch_version_manifest()).manifest, first.manifest);
    // A second client with the same paths finds the manifest that the first one left on disk, so
    // three fetches cost one request.
    EXPECT_TRUE(must(MetaClient(paths, http, config()).fetch_version_manifest()).manifest->find("1.14 Pre 4"));
    EXPECT_EQ(server.count(), 1U);
}

TEST_F(Metadata, TheMirrorIsAskedFirstAndRevalidated)
{
    // The first answer carries an ETag and the second is a bare 304. The client must send the tag
    // back and take the manifest from its cache, and that still counts as online.
    server.reply_in_turn(mirrored_manifest,
                         {{.body = json::compact(manifest), .headers = {{"ETag", "\"m1\""}}}, {.status = 304}});
    const auto client = eager_client();
    ASSERT_OK(client.fetch_version_manifest());
    const auto again = must(client.fetch_version_manifest());

    EXPECT_FALSE(again.offline);
    EXPECT_EQ(again.manifest->versions.size(), 1U);
    EXPECT_EQ(server.requests(mirrored_manifest).at(1).header("if-none-match"), "\"m1\"");
    EXPECT_EQ(server.count("/manifest.json"), 0U);
}

TEST_F(Metadata, NonsenseFromTheMirrorLeavesTheCachedManifestWhole)
{
    const auto client = eager_client();
    // A body that is no manifest makes the client go on to the host, so the first fetch is not
    // offline. Once the host fails as well, the cached copy must still be the host's and not the
    // HTML.
    server.serve(mirrored_manifest, "<html>");
    EXPECT_FALSE(must(client.fetch_version_manifest()).offline);

    server.reply("/manifest.json", {.status = 503});
    const auto cached = must(client.fetch_version_manifest());
    EXPECT_TRUE(cached.offline);
    EXPECT_EQ(cached.manifest->versions.size(), 1U);
}

TEST_F(Metadata, ABlockPageFromTheHostLeavesTheCachedManifestForTheNextOfflineStart)
{
    const auto client = eager_client();
    // With no mirror answer, the first fetch fills the cache from the host. The HTML page that
    // follows arrives as a successful response, yet it has to be treated like an outage and must
    // not replace the cache, which the last fetch depends on.
    server.reply("/mirror/*", {.status = 404});
    ASSERT_OK(client.fetch_version_manifest());

    server.serve("/manifest.json", "<html>blocked</html>");
    EXPECT_TRUE(must(client.fetch_version_manifest()).offline);
    go_down();
    const auto offline = must(client.fetch_version_manifest());
    EXPECT_TRUE(offline.offline);
    EXPECT_EQ(offline.manifest->versions.size(), 1U);
}

TEST_F(Metadata, OnlyADocumentWithTheManifestsDigestIsKept)
{
    // Both the cached file and the mirror's copy have the wrong digest, so the document must come
    // from the host after one try at the mirror.
    const auto client = eager_client();
    const auto cache = must(version_json_path(paths, "1.14 Pre 4"));
    test::write(cache, R"({"id":"edited"})");
    server.serve("/mirror/mc/1.14 Pre 4.json", R"({"id":"forged"})");

    EXPECT_EQ(must(fetch_version_json(client, manifest, "1.14 Pre 4")).id, "1.14 Pre 4");
    EXPECT_EQ(server.count("/mirror/mc/1.14 Pre 4.json"), 1U);

    // The fetch above stored a good copy, which would satisfy the next call without a download.
    // With it gone and both sources forged, the call fails and leaves no file behind.
    fs::remove(cache);
    server.serve("/versions/*", R"({"id":"forged"})");
    EXPECT_FAILS(fetch_version_json(client, manifest, "1.14 Pre 4"), ErrorCode::hash_mismatch);
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(Metadata, AChainOfStoredProfilesEndsAtTheGameOrFails)
{
    const MetaClient client(paths, http, config());
    // `std::exchange` hands each profile the id before it: p1 inherits from the game, p2 from p1,
    // up to p9 from p8. So p8 has eight ancestors, the most that are allowed, and p9 has nine.
    std::string parent = "1.14 Pre 4";
    for (const auto* id : {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}) {
        ASSERT_OK(store_version_json(paths, {.id = id, .inherits_from = std::exchange(parent, id)}));
    }
    ASSERT_OK(store_version_json(paths, {.id = "orphan", .inherits_from = "gone"}));

    const auto chain = must(load_version_chain(client, manifest, "p8"));
    EXPECT_EQ(chain.version.id, "p8");
    EXPECT_EQ(chain.root_id, "1.14 Pre 4");
    // The stored profiles have no downloads, so the client entry can only have come from the game
    // at the end of the chain.
    EXPECT_TRUE(chain.version.download("client"));
    // The error names the version that was asked for, not the ancestor at which the count ran out.
    EXPECT_FAILS(load_version_chain(client, manifest, "p9"), ErrorCode::parse, "version=p9");
    EXPECT_FAILS(load_version_chain(client, manifest, "orphan"), ErrorCode::not_found, "'gone'");
    EXPECT_FAILS(load_version_chain(client, manifest, "../p1"), ErrorCode::unsafe_path);
}

TEST(Mirror, HoldsOnlyMojangsPackageDocuments)
{
    // The digest part must be exactly 40 characters, and capitals are accepted. The refused URLs
    // each break one condition: https, the digest's length, a single file name after it, and the
    // .json ending.
    const std::string package = "/v1/packages/" + std::string(40, 'A');
    EXPECT_EQ(mirror_package_url("m", "https://launchermeta.mojang.com" + package + "/a b+.json"),
              "m/packages/" + std::string(40, 'A') + "/a%20b%2B.json");
    for (const auto& url : {"http://piston-meta.mojang.com" + package + "/a.json",
                            "https://piston-meta.mojang.com" + package + "A/a.json",
                            "https://piston-meta.mojang.com" + package + "/a/b.json",
                            "https://piston-meta.mojang.com" + package + "/a.jar"}) {
        EXPECT_EQ(mirror_package_url("m", url), std::nullopt) << url;
    }
}

TEST(MetaCacheTtl, IsAPlainNumberOfSecondsOrTheDefault)
{
    // A plus sign is accepted, but a leading space or a minus sign leads to the default of 600
    // seconds. The largest 64-bit number is cut to 100 years, since it would not fit a signed
    // count of seconds.
    const std::pair<const char*, std::chrono::seconds> cases[] = {
        {"0", 0s}, {"+5", 5s}, {" 5", 600s}, {"-1", 600s}, {"18446744073709551615", std::chrono::years(100)},
    };
    for (const auto& [value, ttl] : cases) {
        const test::ScopedEnv set("Q7_META_TTL_S", value);
        EXPECT_EQ(meta_cache_ttl(), ttl) << value;
    }
}

} // namespace
} // namespace q7::meta
