#include "q7-base/digest.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-server/public_builds.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace q7::server {
namespace {

using test::must;
using testing::ElementsAre;

/// Maven's listing of the versions of one artifact.
std::string maven_metadata(std::initializer_list<std::string_view> versions)
{
    std::string listed;
    for (const auto version : versions) {
        listed += fmt::format("<version>{}</version>", version);
    }
    return fmt::format("<metadata><versioning><versions>{}</versions></versioning></metadata>", listed);
}

/// Every public host on one local server, under a folder each, and a game whose releases are 1.21.1, 1.21 and 1.20.4.
class PublicBuilds : public testing::Test {
protected:
    PublicBuilds()
    {
        std::string entries;
        for (const auto* mc : {"24w33a", "1.21.1", "1.21", "1.20.4"}) {
            const auto document =
                fmt::format(R"({{"id":"{}","javaVersion":{{"component":"delta","majorVersion":21}}}})", mc);
            server.serve(fmt::format("/mc/{}.json", mc), document);
            entries += fmt::format(R"({}{{"id":"{}","type":"{}","url":"{}","time":"t","releaseTime":"t","sha1":"{}"}})",
                                   entries.empty() ? "" : ",", mc, mc[2] == 'w' ? "snapshot" : "release",
                                   server.url(fmt::format("/mc/{}.json", mc)), Sha1::of(document).str());
        }
        server.serve(
            "/manifest.json",
            fmt::format(R"({{"latest":{{"release":"1.21.1","snapshot":"24w33a"}},"versions":[{}]}})", entries));
    }

    Build build(std::string_view software, std::string_view mc) { return must(public_build(context, software, mc)); }
    std::vector<std::string> versions(std::string_view software) { return must(public_versions(context, software)); }

    test::TempDir home;
    test::HttpServer server;
    DataPaths paths{home.path()};
    net::HttpClient http{{.base_delay = 1ms, .retries = 1}};
    meta::MetaClient meta{paths, http, {.manifest_url = server.url("/manifest.json"), .mirror_base = std::nullopt}};
    SourceContext context{.paths = paths,
                          .http = http,
                          .meta = meta,
                          .hosts = {.paper = server.url("/paper"),
                                    .purpur = server.url("/purpur"),
                                    .spigot = server.url("/spigot"),
                                    .quilt_maven = server.url("/quilt-maven"),
                                    .loaders = {.fabric = server.url("/fabric"),
                                                .quilt = server.url("/quilt"),
                                                .forge_maven = server.url("/forge"),
                                                .forge_files = server.url("/forge-files"),
                                                .neoforge_maven = server.url("/neoforge")}}};
};

TEST_F(PublicBuilds, PaperFamilyListsWhatHasBuildsAndCarriesTheLatestBuildsDigest)
{
    server.serve("/paper/projects/paper/versions", R"({"versions":[
        {"version":{"id":"1.21.9-pre1","support":{"status":"SUPPORTED"}},"builds":[]},
        {"version":{"id":"1.21.8"},"builds":[60,59]},{"version":{"id":"1.21.1"},"builds":[133,132]}]})");
    EXPECT_THAT(versions("paper"), ElementsAre("1.21.8", "1.21.1"));

    server.serve("/paper/projects/paper/versions/1.21.1/builds/latest", R"({"id":133,"channel":"STABLE",
        "downloads":{"server:default":{"name":"paper-1.21.1-133.jar",
        "checksums":{"sha256":"8de7c52c3b02403503d16fac58003f1efef7dd7a0256786843927fa92ee57f1e"},"size":52811717,
        "url":"https://fill-data.papermc.io/v1/objects/8de7/paper-1.21.1-133.jar"}}})");
    const auto paper = build("paper", "1.21.1");
    EXPECT_EQ(paper.url, "https://fill-data.papermc.io/v1/objects/8de7/paper-1.21.1-133.jar");
    EXPECT_EQ(paper.filename, "paper-1.21.1-133.jar");
    EXPECT_EQ(paper.sha256, "8de7c52c3b02403503d16fac58003f1efef7dd7a0256786843927fa92ee57f1e");
    EXPECT_EQ(std::tuple(paper.build, paper.channel, paper.size, paper.java, paper.kind),
              std::tuple("133", "stable", 52811717U, 21U, "jar"));

    server.serve("/paper/projects/velocity/versions/3.4.0/builds/latest",
                 R"({"id":5,"downloads":{"server:default":{"name":"v.jar","url":"https://x.test/v.jar"}}})");
    EXPECT_EQ(build("velocity", "3.4.0").java, std::nullopt);
    server.reply("/paper/projects/folia/versions/1.21.1/builds/latest", {.status = 404});
    EXPECT_FAILS(public_build(context, "folia", "1.21.1"), ErrorCode::http, "404");
}

TEST_F(PublicBuilds, PurpurListsNewestFirstAndDownloadsItsLatestBuildWithItsMd5)
{
    server.serve("/purpur", R"({"project":"purpur","versions":["1.20.4","1.21","1.21.1"]})");
    EXPECT_THAT(versions("purpur"), ElementsAre("1.21.1", "1.21", "1.20.4"));
    server.serve("/purpur/1.21.1/latest",
                 R"({"build":"2329","md5":"0b1e8aa8a0f1d6b7c7e1c2f1a9f4e1d2","version":"1.21.1"})");
    const auto purpur = build("purpur", "1.21.1");
    EXPECT_EQ(purpur.url, server.url("/purpur/1.21.1/2329/download"));
    EXPECT_EQ(std::tuple(purpur.build, purpur.md5, purpur.filename),
              std::tuple("2329", "0b1e8aa8a0f1d6b7c7e1c2f1a9f4e1d2", "purpur-1.21.1-2329.jar"));
}

TEST_F(PublicBuilds, LoadersTakeTheRecommendedElseTheNewestStableBuildForTheReleasesTheySupport)
{
    server.serve("/fabric/versions/game", R"([{"version":"24w33a","stable":false},{"version":"1.21.1","stable":true},
        {"version":"1.20.4","stable":true}])");
    server.serve("/fabric/versions/loader/1.21.1", R"([{"loader":{"version":"0.17.0-beta.1","stable":false}},
        {"loader":{"version":"0.16.5","stable":true}},{"loader":{"version":"0.16.4","stable":true}}])");
    server.serve("/fabric/versions/installer",
                 R"([{"version":"1.1.1","stable":false},{"version":"1.1.0","stable":true}])");
    EXPECT_THAT(versions("fabric"), ElementsAre("1.21.1", "1.20.4"));
    const auto fabric = build("fabric", "1.21.1");
    EXPECT_EQ(fabric.url, server.url("/fabric/versions/loader/1.21.1/0.16.5/1.1.0/server/jar"));
    EXPECT_EQ(std::tuple(fabric.kind, fabric.sha1, fabric.java), std::tuple("jar", std::nullopt, 21U));

    const auto forge_metadata =
        maven_metadata({"1.21.1-52.0.20", "1.21.1-52.0.16", "1.20.4-49.0.1", "1.5.1-7.7.2.682"});
    server.serve("/forge/net/minecraftforge/forge/maven-metadata.xml", forge_metadata);
    server.serve("/forge-files/net/minecraftforge/forge/promotions_slim.json",
                 R"({"promos":{"1.21.1-recommended":"52.0.16","1.21.1-latest":"52.0.20"}})");
    EXPECT_THAT(versions("forge"), ElementsAre("1.21.1", "1.20.4"));
    const auto forge = build("forge", "1.21.1");
    const auto installer =
        server.url("/forge/net/minecraftforge/forge/1.21.1-52.0.16/forge-1.21.1-52.0.16-installer.jar");
    EXPECT_EQ(std::tuple(forge.url, forge.sha1_url, forge.kind, forge.args, forge.build),
              std::tuple(installer, installer + ".sha1", "installer", std::vector<std::string>{"--installServer"},
                         "52.0.16"));

    server.serve("/neoforge/net/neoforged/neoforge/maven-metadata.xml",
                 maven_metadata({"21.0.3-beta", "21.1.1", "21.1.2-beta"}));
    EXPECT_THAT(versions("neoforge"), ElementsAre("1.21.1", "1.21"));
    EXPECT_EQ(build("neoforge", "1.21.1").url,
              server.url("/neoforge/net/neoforged/neoforge/21.1.1/neoforge-21.1.1-installer.jar"));
    EXPECT_EQ(build("neoforge", "1.21").build, "21.0.3-beta");

    server.serve("/quilt/versions/loader/1.21.1",
                 R"([{"loader":{"version":"0.27.0-beta.1"}},{"loader":{"version":"0.26.4"}}])");
    server.serve("/quilt/versions/installer", R"([{"version":"0.9.2"},{"version":"0.9.1"}])");
    const auto quilt = build("quilt", "1.21.1");
    EXPECT_EQ(quilt.url, server.url("/quilt-maven/org/quiltmc/quilt-installer/0.9.2/quilt-installer-0.9.2.jar"));
    EXPECT_EQ(quilt.sha1_url, quilt.url + ".sha1");
    EXPECT_THAT(quilt.args, ElementsAre("install", "server", "1.21.1", "0.26.4", "--download-server"));
}

TEST_F(PublicBuilds, SpigotIsBuiltByTheLastBuildToolsForTheReleasesWithARecipe)
{
    server.serve("/spigot/versions/", R"(<a href="1.21.1.json">1.21.1.json</a> <a href="1.20.4.json">1.20.4.json</a>
        <a href="1.21.1-pre1.json">)");
    EXPECT_THAT(versions("spigot"), ElementsAre("1.21.1", "1.20.4"));
    server.serve(
        "/spigot/jenkins/job/BuildTools/lastSuccessfulBuild/api/json",
        R"({"number":190,"fingerprint":[{"fileName":"BuildTools.jar","hash":"A1B2C3D4E5F60718293A4B5C6D7E8F90"}]})");
    const auto spigot = build("spigot", "1.21.1");
    EXPECT_EQ(spigot.url, server.url("/spigot/jenkins/job/BuildTools/190/artifact/target/BuildTools.jar"));
    EXPECT_EQ(
        std::tuple(spigot.md5, spigot.kind, spigot.args),
        std::tuple("a1b2c3d4e5f60718293a4b5c6d7e8f90", "buildtools", std::vector<std::string>{"--rev", "1.21.1"}));
}

TEST_F(PublicBuilds, SourcesWithoutAPublicServiceAreOffAndHaveNoBuild)
{
    const auto catalog = must(json::parse(must(answer_from_public_sources(context, "/")), "catalog"));
    std::vector<std::string> off;
    for (const auto& item : catalog["sources"].items()) {
        if (item["status"].text() != "on") {
            off.emplace_back(*item["id"].text());
        }
    }
    EXPECT_THAT(off, ElementsAre("mohist", "magma", "github", "sponge"));
    EXPECT_FAILS(fetch_build(context, "mohist", "1.20.1"), ErrorCode::not_found, "no build for this version");
    EXPECT_FAILS(software_versions(context, "spongevanilla"), ErrorCode::http, "404");
}

} // namespace
} // namespace q7::server
