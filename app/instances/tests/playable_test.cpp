/*
 * Checks recommendations and play checks against a small manifest on a local HTTP server.
 * `publish` serves a version's document and then the grown manifest, and `SetUp` lists versions
 * from newest to oldest, as the search expects. The two newest releases ask for a Java this
 * machine cannot get, so 1.20.4 is the first that runs. Request counts show what was never
 * fetched.
 */
#include "app/instances/playable.hpp"
#include "q7-base/digest.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

using test::must;

constexpr int usual_java = 17;
constexpr int unobtainable_java = 7;

class Playable : public testing::Test {
protected:
    /// Adds a version older than those before it.
    void publish(const std::string& id, int java_major, std::string type = "release")
    {
        // The manifest entry carries the hash of this exact text, so the two are made together.
        const auto document = fmt::format(R"({{"id":"{}","downloads":{{"client":{{"url":"https://host/client.jar"}}}},)"
                                          R"("javaVersion":{{"component":"gamma","majorVersion":{}}},"libraries":[]}})",
                                          id, java_major);
        server.serve("/" + id, document);
        manifest.versions.push_back(
            {.id = id, .type = std::move(type), .url = server.url("/" + id), .sha1 = Sha1::of(document).str()});
        server.serve("/manifest", json::compact(manifest));
    }

    void SetUp() override
    {
        // A snapshot with a usable Java stands first, so that a search which forgot to filter by
        // type would pick it.
        publish("26w01a", usual_java, "snapshot");
        publish("1.22", unobtainable_java);
        publish("1.21", unobtainable_java);
        publish("1.20.4", usual_java);
    }

    // The order matters: the clients below are built from `home`, `server` and `http`.
    test::TempDir home;
    test::HttpServer server;
    meta::VersionManifest manifest{.latest = {.release = "1.22"}};
    net::HttpClient http{{.retries = 0}};
    meta::MetaClient meta{DataPaths(home.path()), http, {.manifest_url = server.url("/manifest"), .mirror_base = {}}};
    // Nothing is served at this address, so the judge has to work without a runtime index.
    java::JavaContext java{DataPaths(home.path()), http, {.host = {}, .runtime_index_url = server.url("/missing")}};
};

TEST_F(Playable, TheNewestReleaseThatRunsHereIsRecommended)
{
    EXPECT_EQ(json::compact(must(recommend_version(meta, java))),
              R"({"version":"1.20.4","latest":"1.22","platformLabel":"Linux x64"})");
}

TEST_F(Playable, TheSearchEndsAtTheFirstDocumentThatCannotBeFetched)
{
    // 1.22 is judged unsupported, 1.21 fails, and the search stops there. The answer is then the
    // latest release, although 1.20.4 would have run.
    server.reply("/1.21", {.status = 404});

    EXPECT_EQ(must(recommend_version(meta, java)).version, "1.22");
    EXPECT_EQ(server.count("/1.20.4"), 0);
}

TEST_F(Playable, AVersionThatCannotRunGetsSuggestionsEachOnce)
{
    EXPECT_TRUE(must(check_playable(meta, java, new_instance("a", "A", "1.20.4"), 0)).suggest.empty());

    const auto check = must(check_playable(meta, java, new_instance("a", "A", "1.22"), 0));

    EXPECT_EQ(check.compat.value().fit, java::PlatformFit::unsupported);
    // 1.20.4 is a candidate twice, as a release and as a classic version. The other classic ones
    // are not in this manifest and are passed over.
    EXPECT_EQ(json::compact(check.suggest), R"(["1.20.4"])");
}

TEST_F(Playable, WithAJavaOfThePlayersChoiceOnlyTheMemoryIsChecked)
{
    auto instance = new_instance("a", "A", "1.22");
    instance.java = JavaMajor{17};
    instance.memory_mb = 16384;

    const auto check = must(check_playable(meta, java, instance, 0));

    EXPECT_FALSE(check.compat);
    // With the memory given as 0, the 16384 MB asked for are measured against the assumed 8192.
    EXPECT_EQ(std::get<launch::RequestedTooHigh>(check.ram.at(0)).total_mb, 8192);
    EXPECT_EQ(server.count(), 0);
}

} // namespace
} // namespace q7::app
