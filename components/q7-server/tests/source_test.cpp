#include "q7-base/digest.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-server/source.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <fmt/core.h>

namespace q7::server {
namespace {

using test::must;

class Source : public testing::Test {
protected:
    Result<Build> build(std::string_view software, std::string_view mc) { return fetch_build(context, software, mc); }

    test::TempDir home;
    test::HttpServer server;
    DataPaths paths{home.path()};
    net::HttpClient http{{.base_delay = 1ms, .retries = 1}};
    meta::MetaClient meta{paths, http, {.manifest_url = server.url("/manifest.json"), .mirror_base = std::nullopt}};
    SourceContext context{.paths = paths, .http = http, .meta = meta, .service = server.url()};
};

TEST_F(Source, LooksBuildsUpAndRefusesWhatCannotBeDownloadedSafely)
{
    server.serve("/server/paper/build", R"({"url":"https://example.org/paper.jar","sha256":null,"size":5})");
    EXPECT_EQ(must(build("paper", "1.21.1")).size, 5U);
    for (const auto& [url, safe] : {std::pair{"http://example.org/purpur.jar", false},
                                    {"HTTPS://example.org", false},
                                    {"https:/", false},
                                    {"https://", true}}) {
        server.serve("/server/purpur/build", fmt::format(R"({{"url":"{}"}})", url));
        if (safe) {
            EXPECT_OK(build("purpur", "1.21.1")) << url;
        } else {
            EXPECT_FAILS(build("purpur", "1.21.1"), ErrorCode::other, "must be https") << url;
        }
    }
    server.reply("/server/folia/build", {.status = 404});
    EXPECT_FAILS(build("folia", "1.21.1"), ErrorCode::not_found, "software=folia");

    server.forget_requests();
    for (const auto* mc : {"", "1.21 pre", "1.21/x", "12345678901234567890123456789012345678901"}) {
        EXPECT_FAILS(build("paper", mc), ErrorCode::other, "invalid version") << mc;
    }
    EXPECT_FAILS(build("Paper", "1.21.1"), ErrorCode::other, "unknown server software");
    EXPECT_EQ(server.count(), 0U);
}

TEST_F(Source, SwitchesOffWhatTheCatalogueSaysAndNothingElse)
{
    server.serve("/", R"({"sources":[{"id":"paper","status":"On"},{"id":"forge","status":"on"}]})");
    EXPECT_EQ(disabled_sources(context), std::vector<std::string>{"paper"});
    server.serve("/", R"({"sources":[{"id":"paper"}]})");
    fs::remove_all(paths.meta_dir());
    EXPECT_EQ(disabled_sources(context), std::vector<std::string>{"github"});
}

TEST_F(Source, AnswersForVanillaFromTheGameVersionsWithoutAService)
{
    context.service.reset();
    const std::string version = R"({"id":"1.21.1","javaVersion":{"component":"delta","majorVersion":21},
        "downloads":{"server":{"sha1":"0123456789abcdef0123456789abcdef01234567","size":9,
        "url":"https://piston-data.mojang.com/server.jar"}}})";
    server.serve("/1.21.1.json", version);
    server.serve("/manifest.json", R"({"latest":{"release":"1.21.1","snapshot":"24w33a"},"versions":[
        {"id":"24w33a","type":"snapshot","url":")" +
                                       server.url("/none.json") +
                                       R"(","time":"t","releaseTime":"t","sha1":"x"},
        {"id":"1.21.1","type":"release","url":")" +
                                       server.url("/1.21.1.json") + R"(","time":"t","releaseTime":"t","sha1":")" +
                                       Sha1::of(version).str() + R"("}]})");
    EXPECT_EQ(must(software_versions(context, "vanilla")), std::vector<std::string>{"1.21.1"});
    const auto found = must(build("vanilla", "1.21.1"));
    EXPECT_EQ(found.java, 21U);
    EXPECT_EQ(found.sha1, "0123456789abcdef0123456789abcdef01234567");
    EXPECT_FAILS(build("vanilla", "9.9"), ErrorCode::not_found, "no build for this version");
    EXPECT_TRUE(disabled_sources(context).empty());
}

} // namespace
} // namespace q7::server
