/*
 * Runs the launcher's own answers about server software against a local HTTP server that plays
 * every public host. The fixture serves the game's version manifest and points each host at a
 * folder of that server; a test then serves the replies one software needs and compares the
 * versions and the build made from them. Failures are asked for through public_build or
 * public_versions directly, since the fixture's helpers expect success. Request counts show what
 * was kept on disk instead of asked again. Replies must be served before the call that needs them.
 */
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
            // Each game version gets a document that asks for Java 21, and the manifest carries
            // its real SHA-1, so that a digest check on it would hold.
            const auto document =
                fmt::format(R"({{"id":"{}","javaVersion":{{"component":"delta","majorVersion":21}}}})", mc);
            server.serve(fmt::format("/mc/{}.json", mc), document);
            // The third character tells the kind: it is w in 24w33a and a digit in 1.21.1, 1.21
            // and 1.20.4. The comma goes before each entry but the first.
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
    // Members are made in this order, so server must stand before meta and context, which take its
    // addresses, and meta before context, which refers to it.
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
                                    .mohist = server.url("/mohist"),
                                    .magma = server.url("/magma"),
                                    .magma_maven = server.url("/magma-maven"),
                                    .github = server.url("/github"),
                                    .sponge = server.url("/sponge"),
                                    .loaders = {.fabric = server.url("/fabric"),
                                                .quilt = server.url("/quilt"),
                                                .forge_maven = server.url("/forge"),
                                                .forge_files = server.url("/forge-files"),
                                                .neoforge_maven = server.url("/neoforge")}}};
};

TEST_F(PublicBuilds, PaperFamilyListsWhatHasBuildsAndCarriesTheLatestBuildsDigest)
{
    // The first version has an empty build list and is left out; the others keep the order of the
    // reply.
    server.serve("/paper/projects/paper/versions", R"({"versions":[
        {"version":{"id":"1.21.9-pre1","support":{"status":"SUPPORTED"}},"builds":[]},
        {"version":{"id":"1.21.8"},"builds":[60,59]},{"version":{"id":"1.21.1"},"builds":[133,132]}]})");
    EXPECT_THAT(versions("paper"), ElementsAre("1.21.8", "1.21.1"));

    server.serve("/paper/projects/paper/versions/1.21.1/builds/latest", R"({"id":133,"channel":"STABLE",
        "downloads":{"server:default":{"name":"paper-1.21.1-133.jar",
        "checksums":{"sha256":"8de7c52c3b02403503d16fac58003f1efef7dd7a0256786843927fa92ee57f1e"},"size":52811717,
        "url":"https://fill-data.papermc.io/v1/objects/8de7/paper-1.21.1-133.jar"}}})");
    // The numeric id becomes the text 133 and the channel is written in lower case. The reply says
    // nothing of Java; 21 is what the fixture's document for 1.21.1 names.
    const auto paper = build("paper", "1.21.1");
    EXPECT_EQ(paper.url, "https://fill-data.papermc.io/v1/objects/8de7/paper-1.21.1-133.jar");
    EXPECT_EQ(paper.filename, "paper-1.21.1-133.jar");
    EXPECT_EQ(paper.sha256, "8de7c52c3b02403503d16fac58003f1efef7dd7a0256786843927fa92ee57f1e");
    EXPECT_EQ(std::tuple(paper.build, paper.channel, paper.size, paper.java, paper.kind),
              std::tuple("133", "stable", 52811717U, 21U, "jar"));

    // A proxy's version is no game version, so no Java is named for it. The reply also lacks
    // channel, digest and size, and is accepted without them.
    server.serve("/paper/projects/velocity/versions/3.4.0/builds/latest",
                 R"({"id":5,"downloads":{"server:default":{"name":"v.jar","url":"https://x.test/v.jar"}}})");
    EXPECT_EQ(build("velocity", "3.4.0").java, std::nullopt);
    // The host's 404 must stay visible in the error, because fetch_build turns that status into
    // not_found.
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
    // The URL names build 2329 and not latest, so that a newer build appearing before the download
    // cannot put another file behind this MD5.
    EXPECT_EQ(purpur.url, server.url("/purpur/1.21.1/2329/download"));
    EXPECT_EQ(std::tuple(purpur.build, purpur.md5, purpur.filename),
              std::tuple("2329", "0b1e8aa8a0f1d6b7c7e1c2f1a9f4e1d2", "purpur-1.21.1-2329.jar"));
}

TEST_F(PublicBuilds, LoadersTakeTheRecommendedElseTheNewestStableBuildForTheReleasesTheySupport)
{
    server.serve("/fabric/versions/game", R"([{"version":"24w33a","stable":false},{"version":"1.21.1","stable":true},
        {"version":"1.20.4","stable":true}])");
    // The newest loader and installer are marked unstable, so the next ones are taken: 0.16.5 and
    // 1.1.0. The URL is formed from the game version and that pair, and no digest comes with it.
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
    // 1.5.1 is not among the fixture's releases and does not appear among the versions. For the
    // build, the recommended 52.0.16 wins over the later 52.0.20.
    EXPECT_THAT(versions("forge"), ElementsAre("1.21.1", "1.20.4"));
    const auto forge = build("forge", "1.21.1");
    const auto installer =
        server.url("/forge/net/minecraftforge/forge/1.21.1-52.0.16/forge-1.21.1-52.0.16-installer.jar");
    EXPECT_EQ(std::tuple(forge.url, forge.sha1_url, forge.kind, forge.args, forge.build),
              std::tuple(installer, installer + ".sha1", "installer", std::vector<std::string>{"--installServer"},
                         "52.0.16"));

    server.serve("/neoforge/net/neoforged/neoforge/maven-metadata.xml",
                 maven_metadata({"21.0.3-beta", "21.1.1", "21.1.2-beta"}));
    // A NeoForge version leaves out the leading 1 of the game's: 21.1.1 belongs to 1.21.1 and
    // 21.0.3 to 1.21. For 1.21.1 the stable 21.1.1 is preferred to the later 21.1.2-beta, while
    // 1.21 has only a beta and takes it.
    EXPECT_THAT(versions("neoforge"), ElementsAre("1.21.1", "1.21"));
    EXPECT_EQ(build("neoforge", "1.21.1").url,
              server.url("/neoforge/net/neoforged/neoforge/21.1.1/neoforge-21.1.1-installer.jar"));
    EXPECT_EQ(build("neoforge", "1.21").build, "21.0.3-beta");

    // Quilt's reply has no stable mark, so the -beta in the version has to tell: 0.27.0-beta.1 is
    // passed over for 0.26.4. The installer jar comes from another host than the loader list.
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
    // The versions are read from the links of a folder listing. 1.21.1-pre1 has a recipe but is no
    // release, and 1.21 is a release without a recipe, so neither appears.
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

TEST_F(PublicBuilds, EverySourceOfServerSoftwareIsOnWithoutAService)
{
    const auto catalog = must(json::parse(must(answer_from_public_sources(context, "/")), "catalog"));
    std::vector<std::string> on;
    for (const auto& item : catalog["sources"].items()) {
        EXPECT_EQ(item["status"].text(), "on");
        on.emplace_back(*item["id"].text());
    }
    EXPECT_THAT(on, ElementsAre("paper", "purpur", "vanilla", "fabric", "quilt", "neoforge", "forge", "spigot",
                                "mohist", "magma", "github", "sponge"));
    // An unreadable catalogue would give github here, so the empty list also shows that it was
    // parsed.
    EXPECT_TRUE(disabled_sources(context).empty());
}

TEST_F(PublicBuilds, MohistAndYouerTakeTheNewestBuildByDateWithItsSha256)
{
    // The versions are compared as numbers: 1.7.10 comes last, though as text it would stand
    // before 1.20.1.
    server.serve("/mohist/project/mohist/versions", R"([{"name":"1.12.2"},{"name":"1.20.1"},{"name":"1.7.10"},
        {"name":"1.16.5"}])");
    EXPECT_THAT(versions("mohist"), ElementsAre("1.20.1", "1.16.5", "1.12.2", "1.7.10"));
    const auto sha256 = std::string(64, 'A');
    // Build 901 has the later date and is chosen. The null commit and loader of build 900 must not
    // spoil the reading of the list.
    server.serve("/mohist/project/mohist/1.16.5/builds", fmt::format(R"([
        {{"id":900,"file_sha256":"{0}","build_date":"2024-03-01T10:00:00Z","commit":null,"loader":null}},
        {{"id":901,"file_sha256":"{0}","build_date":"2024-05-01T10:00:00Z","commit":{{"hash":"8ec9529"}},
          "loader":{{"forge_version":"36.2.39"}}}}])",
                                                                     sha256));
    const auto mohist = build("mohist", "1.16.5");
    EXPECT_EQ(mohist.url, server.url("/mohist/project/mohist/1.16.5/builds/901/download"));
    // The digest is given in capitals and comes out in lower case. Java 11 cannot come from the
    // fixture's documents, which name 21; 1.16.5 is not among them.
    EXPECT_EQ(std::tuple(mohist.build, mohist.filename, mohist.sha256, mohist.java),
              std::tuple("901", "mohist-1.16.5-901.jar", std::string(64, 'a'), 11U));

    // A build without a digest is refused, while an empty list counts as no build and gives the
    // 404 that fetch_build understands.
    server.serve("/mohist/project/youer/1.21.1/builds", R"([{"id":12,"file_sha256":null,"build_date":"2025-01-01"}])");
    EXPECT_FAILS(public_build(context, "youer", "1.21.1"), ErrorCode::other, "no checksum");
    server.serve("/mohist/project/youer/1.20.1/builds", "[]");
    EXPECT_FAILS(public_build(context, "youer", "1.20.1"), ErrorCode::http, "404");
}

TEST_F(PublicBuilds, MagmaOffersItsLauncherJarsByGameVersionWithTheRepositorysDigest)
{
    // The minecraftVersion field is too coarse, so the game version comes from Magma's own:
    // 21.1.40 gives 1.21.1 and 21.0.9 gives 1.21. 20.4.2-beta would give 1.20.4 but has no
    // launcher jar, so that version is not offered.
    server.serve("/magma/api/versions", R"({"total":4,"limit":0,"versions":[
        {"version":"21.1.41-beta","minecraftVersion":"1.21.x","isStable":false,"hasLauncher":true},
        {"version":"21.1.40","minecraftVersion":"1.21.x","isStable":true,"hasLauncher":true},
        {"version":"21.0.9-beta","minecraftVersion":"1.21.x","isStable":false,"hasLauncher":true},
        {"version":"20.4.2-beta","minecraftVersion":"1.20.x","isStable":false,"hasLauncher":false}]})");
    EXPECT_THAT(versions("magma"), ElementsAre("1.21.1", "1.21"));

    const auto repository = server.url("/magma-maven/org/magmafoundation/magma");
    server.serve("/magma-maven/org/magmafoundation/magma/21.1.40/magma-21.1.40-launcher.jar.sha256",
                 std::string(64, 'b') + "  magma-21.1.40-launcher.jar\n");
    // The stable 21.1.40 wins over the later 21.1.41-beta. Of the .sha256 file only the first word
    // is taken, as the name of the jar follows it.
    const auto stable = build("magma", "1.21.1");
    EXPECT_EQ(std::tuple(stable.url, stable.sha256, stable.sha1, stable.java),
              std::tuple(repository + "/21.1.40/magma-21.1.40-launcher.jar", std::string(64, 'b'), std::nullopt, 21U));
    // No .sha256 is served for this version, so the .sha1 is used. Once that is empty too, the
    // build is refused.
    server.serve("/magma-maven/org/magmafoundation/magma/21.0.9-beta/magma-21.0.9-beta-launcher.jar.sha1",
                 "0123456789ABCDEF0123456789ABCDEF01234567");
    EXPECT_EQ(build("magma", "1.21").sha1, "0123456789abcdef0123456789abcdef01234567");
    server.serve("/magma-maven/org/magmafoundation/magma/21.0.9-beta/magma-21.0.9-beta-launcher.jar.sha1", "");
    EXPECT_FAILS(public_build(context, "magma", "1.21"), ErrorCode::other, "no checksum");
    EXPECT_FAILS(public_build(context, "magma", "1.20.4"), ErrorCode::http, "404");
}

/// A GitHub release with one asset for each name; a name with "*" has no digest.
std::string github_release(std::string_view tag, std::string_view published,
                           std::initializer_list<std::string_view> assets)
{
    std::string listed;
    for (auto name : assets) {
        // The star is only a mark for this helper: it is cut from the name, and the digest is
        // written as null.
        const auto digested = !name.ends_with('*');
        name = digested ? name : name.substr(0, name.size() - 1);
        listed += fmt::format(R"({}{{"id":1,"name":"{}","size":{},"content_type":"application/java-archive",
            "state":"uploaded","browser_download_url":"https://github.com/IzzelAliz/Arclight/releases/download/{}/{}",
            "digest":{}}})",
                              listed.empty() ? "" : ",", name, name.size(), tag, name,
                              digested ? fmt::format(R"("sha256:{}")", std::string(64, 'c')) : "null");
    }
    return fmt::format(R"({{"id":7,"tag_name":"{}","name":"{}","draft":false,"prerelease":false,
        "published_at":"{}","assets":[{}]}})",
                       tag, tag, published, listed);
}

TEST_F(PublicBuilds, ArclightPicksTheNewestReleaseJarWithADigestAndKeepsGithubsListForAnHour)
{
    std::string releases = "[";
    releases += github_release("FeudalKings/1.0.2", "2025-09-01T00:00:00Z",
                               {"arclight-fabric-1.21.1-1.0.2.jar", "arclight-neoforge-1.21.1-1.0.2-8ec9529.jar",
                                "arclight-neoforge-1.21.1-1.0.2-sources.jar"});
    releases += "," + github_release("Trials/1.0.5", "2024-01-01T00:00:00Z", {"arclight-forge-1.20.1-1.0.5.jar*"});
    // With the two above these make 100 releases, which fills the first page of per_page=100 and
    // so makes the launcher ask for a second.
    for (int old = 0; old < 98; ++old) {
        releases += "," + github_release(fmt::format("1.16/1.0.{}", old), "2022-01-01T00:00:00Z",
                                         {"arclight-forge-1.16-1.0.0.jar"});
    }
    server.on("/github/repos/IzzelAliz/Arclight/releases", [&](const test::HttpRequest& request) {
        const auto page = request.query.at("page");
        return test::HttpReply{.body = page == "1" ? releases + "]"
                                                   : "[" +
                                                         github_release("1.18/1.0.12", "2023-01-01T00:00:00Z",
                                                                        {"arclight-forge-1.18.2-1.0.12.jar"}) +
                                                         "]"};
    });
    // 1.21.1 comes from the first page and 1.18.2 from the second. The jars named 1.16 are offered
    // as 1.16.5, and 1.20.1 is missing because its one jar has no digest.
    EXPECT_THAT(versions("arclight"), ElementsAre("1.21.1", "1.18.2", "1.16.5"));
    const auto asked = server.requests("/github/*");
    // The second page holds one release, fewer than 100, so no third is asked for.
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_EQ(asked[1].target, "/github/repos/IzzelAliz/Arclight/releases?per_page=100&page=2");
    EXPECT_EQ(asked[0].header("accept"), "application/vnd.github+json");
    EXPECT_EQ(asked[0].header("x-github-api-version"), "2022-11-28");

    const auto arclight = build("arclight", "1.21.1");
    // Of the newest release's jars the neoforge one is taken, though the fabric one is listed
    // first; the sources jar is no server.
    EXPECT_EQ(arclight.url, "https://github.com/IzzelAliz/Arclight/releases/download/FeudalKings/1.0.2/"
                            "arclight-neoforge-1.21.1-1.0.2-8ec9529.jar");
    EXPECT_EQ(std::tuple(arclight.build, arclight.sha256, arclight.java),
              std::tuple("FeudalKings/1.0.2", std::string(64, 'c'), 21U));
    EXPECT_EQ(build("arclight", "1.16.5").filename, "arclight-forge-1.16-1.0.0.jar");
    // A jar without a digest and no jar at all are told apart: 1.20.1 has the former, 1.19.2 the
    // latter.
    EXPECT_FAILS(public_build(context, "arclight", "1.20.1"), ErrorCode::other, "no checksum");
    EXPECT_FAILS(public_build(context, "arclight", "1.19.2"), ErrorCode::http, "404");
    // The four builds above were answered from the list kept by the versions call, so the count
    // stays at two.
    EXPECT_EQ(server.count("/github/*"), 2U);
}

TEST_F(PublicBuilds, WhileGithubsLimitIsSpentNothingIsAskedUntilItsReset)
{
    const auto reset = std::to_string(unix_seconds(now() + 1h));
    server.reply("/github/*", {.status = 403,
                               .body = R"({"message":"API rate limit exceeded"})",
                               .headers = {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset}}});
    EXPECT_FAILS(public_versions(context, "arclight"), ErrorCode::other, "reason=githubLimit");
    EXPECT_FAILS(public_build(context, "arclight", "1.21.1"), ErrorCode::other, "reason=githubLimit");
    // The 403 is not retried, and the build call fails from the remembered limit without a
    // request.
    EXPECT_EQ(server.count("/github/*"), 1U);

    server.serve("/github/repos/IzzelAliz/Arclight/releases",
                 "[" + github_release("T/1", "2025-01-01T00:00:00Z", {"arclight-forge-1.21.1-1.jar"}) + "]");
    // The limit is remembered in this file, so removing it stands for the reset having passed.
    fs::remove(paths.meta_dir() / "src" / "github-limit");
    EXPECT_THAT(versions("arclight"), ElementsAre("1.21.1"));
    // The list is kept for an hour, so one dated two hours back has to be asked for again.
    fs::last_write_time(paths.meta_dir() / "src" / "github-IzzelAliz-Arclight.json",
                        fs::file_time_type::clock::now() - 2h);
    server.reply("/github/*", {.status = 429, .headers = {{"retry-after", "600"}}});
    // The first call is refused with 429 and falls back on the old list; the second finds the
    // limit in force and does not ask. With the first 403 and the good reply that makes three
    // requests.
    EXPECT_THAT(versions("arclight"), ElementsAre("1.21.1"));
    EXPECT_THAT(versions("arclight"), ElementsAre("1.21.1"));
    EXPECT_EQ(server.count("/github/*"), 3U);
}

TEST_F(PublicBuilds, SpongeVanillaTakesTheNewestRecommendedBuildElseACandidate)
{
    const auto artifact = std::string("/sponge/groups/org.spongepowered/artifacts/spongevanilla");
    server.serve(artifact, R"({"coordinates":{"groupId":"org.spongepowered","artifactId":"spongevanilla"},
        "displayName":"SpongeVanilla","tags":{"minecraft":["1.20.4","1.21.1","1.12.2"],"api":["12.0"]}})");
    EXPECT_THAT(versions("spongevanilla"), ElementsAre("1.21.1", "1.20.4"));

    // For 1.21.1 only the question with recommended finds builds, for 1.20.4 only the one without
    // it, so both paths are taken. The game version is read back from the tags parameter, after
    // its minecraft: prefix.
    server.on(artifact + "/versions", [](const test::HttpRequest& request) {
        const auto recommended = request.query.contains("recommended");
        const auto mc = request.query.at("tags").substr(std::string_view("minecraft:").size());
        if (mc == "1.21.1") {
            return test::HttpReply{.body = recommended ? R"({"artifacts":{
                "1.21.1-12.0.2":{"tagValues":{"minecraft":"1.21.1","api":"12.0"},"recommended":true},
                "1.21.1-12.0.10":{"tagValues":{"minecraft":"1.21.1","api":"12.0"},"recommended":true},
                "1.21.1-12.0.9":{"tagValues":{"minecraft":"1.21.1","api":"12.0"},"recommended":true}},
                "offset":0,"limit":10,"size":3})"
                                                       : "{}"};
        }
        return test::HttpReply{.body = recommended ? R"({"artifacts":{},"offset":0,"limit":10,"size":0})"
                                                   : R"({"artifacts":{"1.20.4-11.0.0-RC1600":{"recommended":false}},
                                                        "offset":0,"limit":10,"size":1})"};
    });
    server.serve(artifact + "/versions/1.21.1-12.0.10", R"({"coordinates":{},"commit":{},"recommended":true,"tags":{},
        "assets":[{"classifier":"sources","extension":"jar","downloadUrl":"https://repo.spongepowered.org/s.jar",
        "md5":"aa","sha1":"bb"},{"classifier":"universal","extension":"jar",
        "downloadUrl":"https://repo.spongepowered.org/spongevanilla-1.21.1-12.0.10-universal.jar",
        "md5":"0123456789ABCDEF0123456789ABCDEF","sha1":"0123456789abcdef0123456789abcdef01234567"}]})");
    // The builds are compared as numbers, so 12.0.10 beats 12.0.9, which would win as text. Of its
    // assets the universal jar is taken and not the sources, and its MD5 comes out in lower case.
    const auto sponge = build("spongevanilla", "1.21.1");
    EXPECT_EQ(std::tuple(sponge.build, sponge.filename, sponge.md5, sponge.sha1),
              std::tuple("1.21.1-12.0.10", "spongevanilla-1.21.1-12.0.10-universal.jar",
                         "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef01234567"));

    // The candidate is found, as the error is about its null digests and not a 404.
    server.serve(artifact + "/versions/1.20.4-11.0.0-RC1600", R"({"assets":[{"classifier":"universal",
        "extension":"jar","downloadUrl":"https://repo.spongepowered.org/v.jar","md5":null,"sha1":null}]})");
    EXPECT_FAILS(public_build(context, "spongevanilla", "1.20.4"), ErrorCode::other, "no checksum");
}

TEST_F(PublicBuilds, AnAnswerOfAnotherShapeNamesItsService)
{
    // Each reply is wrong in its own way: an object where a list is expected, an entry without its
    // version, a page that is not JSON, and again an object for a list.
    server.serve("/mohist/project/mohist/versions", R"({"versions":["1.20.1"]})");
    server.serve("/magma/api/versions", R"({"versions":[{"name":"21.1.40"}]})");
    server.serve("/sponge/groups/org.spongepowered/artifacts/spongevanilla", "<html>moved</html>");
    server.serve("/github/repos/IzzelAliz/Arclight/releases", R"({"releases":[]})");
    for (const auto& [software, service] : {std::pair("mohist", "MohistMC"), std::pair("magma", "Magma"),
                                            std::pair("spongevanilla", "Sponge"), std::pair("arclight", "GitHub")}) {
        const auto failed = public_versions(context, software);
        ASSERT_FALSE(failed) << software;
        EXPECT_EQ(failed.error().code, ErrorCode::parse);
        EXPECT_EQ(failed.error().reason(), "unknownAnswer");
        EXPECT_EQ(failed.error().detail("service"), service);
        EXPECT_THAT(std::string(failed.error().detail("source")), testing::StartsWith(server.url("/")));
    }
}

} // namespace
} // namespace q7::server
