/*
 * Installs Forge and NeoForge from small installer archives built here, and checks what their
 * processors, digests and version lists lead to. The fixture publishes the game, the list of Forge
 * versions and a Java runtime; `installer_with` then builds an archive around a list of
 * processors, and `serve_installer` puts it on the server with its digest. The processors run on a
 * real Java behind a script that counts its starts, so a test can tell work that was done from
 * work that was skipped.
 */
#include "q7-loader/tests/loader_host.hpp"
#include "q7-loader/tests/processor_jars.hpp"
#include "q7-meta/versions.hpp"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <future>

namespace q7::loader {
namespace {

using test::must;
using testing::ElementsAre;

const LoaderSpec forge{LoaderKind::forge, "47.1"};
const std::string forge_installer = "/forge/net/minecraftforge/forge/1.20-47.1/forge-1.20-47.1-installer.jar";
const std::string patched_client = "client 1.20, patched";

/// The first declares what it makes, the second does not, and the third would fail were it run for the client.
const std::string working_processors = R"([
    {"jar": "t:tool:1", "classpath": ["t:helper:1"], "args": ["join", "{MINECRAFT_JAR}", "{SLIM}"],
     "outputs": {"{SLIM}": "{SLIM_SHA}"}},
    {"jar": "t:tool:1", "classpath": ["t:helper:1"], "args": ["join", "{SLIM}", "{BINPATCH}", "{PATCHED}"],
     "sides": ["client"]},
    {"jar": "t:tool:1", "args": ["fail"], "sides": ["server"]}])";

class Forge : public testing::Test, public test::LoaderHost {
protected:
    Forge()
    {
        // The Java name "gamma" has to match the key in the runtime index below, or no runtime is
        // found for the processors.
        publish({.id = "1.20", .libraries = {library("a:game:1")}, .java_version = meta::JavaVersion{"gamma", 17}});
        serve_maven_metadata("/forge/net/minecraftforge/forge", {"1.20-47.1", "1.7.10-10.13-1.7.10"});
        serve_java_runtime();
    }

    /// Its "bin/java" counts a start and hands over to this machine's Java.
    void serve_java_runtime()
    {
        // Each start adds one dot, so the size of the file is the number of starts. `exec`
        // replaces the shell, so the exit code of Java reaches the caller unchanged.
        const auto script = file("/java/bin", fmt::format("#!/bin/sh\nprintf . >>'{}'\nexec java \"$@\"\n",
                                                          test::write(starts_file, "").string()));
        const auto files = file("/java/files.json", R"({"files": {"bin/java": {"type": "file", "executable": true,
            "downloads": {"raw": )" + json::compact(script) +
                                                        "}}}}");
        const java::RuntimeEntry runtime{{*files.sha1, *files.size, files.url}, {"17.0.8", "2023"}};
        const java::RuntimeIndex runtimes{{*java::mojang_platform_key(java.own_target()), {{"gamma", {runtime}}}}};
        server.serve("/java/all.json", json::compact(runtimes));
    }

    std::size_t java_starts() const { return test::read(starts_file).size(); }

    // A library with a digest but no URL. It cannot be downloaded, so it has to come out of the
    // installer's archive or be made by a processor.
    static meta::Library made_here(const std::string& name, const std::string& bytes)
    {
        return {.name = name, .downloads = meta::LibDownloads{meta::Download{.sha1 = net::sha1_hex(bytes)}}};
    }

    std::string installer_with(const std::string& processors, const std::string& mc = "1.20")
    {
        // One library for each way to get one: core lies in the archive, the client jar is made by
        // the processors, and fetched is downloaded.
        const meta::VersionJson version{
            .id = "1.20-forge-47.1",
            .inherits_from = mc,
            .libraries = {made_here("f:core:1", "carried"), made_here("f:forge:1:client", patched_client),
                          library("f:fetched:1")},
        };
        const std::vector tools{library("t:tool:1", test::processor_jars().tool),
                                made_here("t:helper:1", test::processor_jars().helper)};
        // SLIM becomes a plain copy of the game's jar, "client 1.20", which is why SLIM_SHA is the
        // digest of that text. Joining BINPATCH, ", patched", to it gives the bytes of
        // `patched_client`. UNUSED names an entry that the archive lacks, so an install for the
        // client must not try to unpack the server's data.
        const auto profile = fmt::format(R"({{"libraries": {}, "processors": {}, "data": {{
            "SLIM": {{"client": "[m:client:1:slim]"}}, "SLIM_SHA": {{"client": "'{}'"}},
            "BINPATCH": {{"client": "/data/client.lzma"}}, "PATCHED": {{"client": "[f:forge:1:client]"}},
            "UNUSED": {{"server": "/data/absent"}}}}}})",
                                         json::compact(tools), processors, net::sha1_hex("client 1.20"));
        // The data path "/data/client.lzma" in the profile means the entry without its leading
        // slash. Entries below "maven/" follow the layout of the libraries folder.
        return test::zip_of({
            {"install_profile.json", profile},
            {"version.json", json::compact(version)},
            {"data/client.lzma", std::string(", patched")},
            {"maven/f/core/1/core-1.jar", std::string("carried")},
            {"maven/t/helper/1/helper-1.jar", test::processor_jars().helper},
        });
    }

    void serve_installer(const std::string& route, const std::string& jar)
    {
        server.serve(route, jar);
        server.serve(route + ".sha1", net::sha1_hex(jar));
    }

    // Members are set up before the constructor's body runs, so `serve_java_runtime` can already
    // use this path there.
    const fs::path starts_file = temp / "java-starts";
    const fs::path patched_jar = paths.shared_libraries_dir() / "f/forge/1/forge-1-client.jar";
};

TEST_F(Forge, RunsItsProcessorsOnceAndAgainOnlyForALostOutput)
{
    // The data folder's name is not ASCII, which Java cannot open in this locale.
    const test::ScopedEnv locale("LC_ALL", "C");
    serve_installer(forge_installer, installer_with(working_processors));

    const auto first = must(install("1.20", forge));
    // The server's processor counts neither as run nor as skipped.
    EXPECT_EQ(first.processors_run, 2U);
    EXPECT_EQ(test::read(patched_jar), patched_client);
    EXPECT_THAT(classpath_of(first.version_id),
                ElementsAre("core-1.jar", "forge-1-client.jar", "fetched-1.jar", "game-1.jar", "1.20.jar"));

    server.forget_requests();
    EXPECT_EQ(must(install("1.20", forge)).processors_skipped, 2U);
    // Still the two starts of the first install: the second one started no Java.
    EXPECT_EQ(java_starts(), 2U);
    EXPECT_EQ(server.count(), 0U);

    // Only the second processor makes this jar. SLIM is still there with the right digest, so the
    // first one stays skipped, and with the server down the repair has to work from what is on
    // disk.
    fs::remove(patched_jar);
    go_down();
    const auto repaired = must(install("1.20", forge));
    EXPECT_EQ(repaired.processors_run, 1U);
    EXPECT_EQ(repaired.processors_skipped, 1U);
    EXPECT_EQ(test::read(patched_jar), patched_client);
}

// Either install may come first. Two starts in all mean that one of them ran both processors and
// the other found their work done; without a shared lock there could be up to four.
TEST_F(Forge, TwoInstallsAtOnceShareOneRunOfTheProcessors)
{
    serve_installer(forge_installer, installer_with(working_processors));
    auto other = std::async(std::launch::async, [&] { return install("1.20", forge); });

    EXPECT_OK(install("1.20", forge));
    EXPECT_OK(other.get());
    EXPECT_EQ(java_starts(), 2U);
}

TEST_F(Forge, AFailingProcessorIsReportedWithTheEndOfItsLog)
{
    serve_installer(forge_installer, installer_with(R"([{"jar": "t:tool:1", "args": ["fail"]}])"));
    const auto result = install("1.20", forge);

    EXPECT_FAILS(result, ErrorCode::process, "a processor failed | exit=Some(1)");
    // The tool prints 40 lines, of which the error carries the last 15, from 26 to 40. The odd
    // lines go to stderr and the even ones to stdout, so the log must hold both streams in the
    // order they were written.
    EXPECT_EQ(result.error().detail("tail"),
              "26 ⏎ 27 ⏎ 28 ⏎ 29 ⏎ 30 ⏎ 31 ⏎ 32 ⏎ 33 ⏎ 34 ⏎ 35 ⏎ 36 ⏎ 37 ⏎ 38 ⏎ 39 ⏎ 40");
    EXPECT_THAT(test::read(result.error().detail("log")), testing::StartsWith("1\n2\n"));
    // A failed run must not be noted as done, or this second install would succeed without its
    // processors.
    EXPECT_FAILS(install("1.20", forge), ErrorCode::process);
}

TEST_F(Forge, AnInstallerGoesUncheckedOnlyWhereNoDigestIsPublished)
{
    server.serve(forge_installer, "cut short");
    // A server error says nothing about whether a digest exists, so the install stops before it
    // asks for the installer at all.
    server.reply(forge_installer + ".sha1", {.status = 503});
    EXPECT_FAILS(install("1.20", forge), ErrorCode::http, "503");
    EXPECT_EQ(server.count(forge_installer), 0U);

    // The digest is that of other bytes than the ones served.
    server.serve(forge_installer + ".sha1", net::sha1_hex("whole"));
    EXPECT_FAILS(install("1.20", forge), ErrorCode::hash_mismatch);

    // A 404 means that there is no digest. The bytes are then accepted as they are, and the
    // failure comes only from reading them as an archive.
    server.reply(forge_installer + ".sha1", {.status = 404});
    EXPECT_FAILS(install("1.20", forge), ErrorCode::parse, "broken installer: ");

    // The same address now gives an intact archive, so the broken one must not be used again. This
    // profile has an empty array as its "data", and "json" names the version file, which need not
    // be called version.json.
    server.serve(forge_installer, test::zip_of({
                                      {"install_profile.json", std::string(R"({"data": [], "json": "/v.json"})")},
                                      {"v.json", std::string(R"({"id": "plain", "inheritsFrom": "1.20"})")},
                                  }));
    EXPECT_EQ(must(install("1.20", forge)).version_id, "plain");
}

TEST_F(Forge, ABuildThatDoesNotFitTheGameIsRefused)
{
    // A version is one segment of the address, whatever it holds.
    serve_installer("/neoforge/net/neoforged/neoforge/21.0.5+a #b/neoforge-21.0.5+a #b-installer.jar",
                    installer_with(working_processors, "1.21"));
    EXPECT_FAILS(install("1.20", {LoaderKind::neoforge, "21.0.5+a #b"}), ErrorCode::parse,
                 "doesn't inherit the right game");
    // The version stands in both the folder and the file name, and is encoded the same way in
    // both: the "+" stays, the blank and the "#" do not.
    EXPECT_EQ(server.requests("/neoforge/*").back().target,
              "/neoforge/net/neoforged/neoforge/21.0.5+a%20%23b/neoforge-21.0.5+a%20%23b-installer.jar");
    // The refusal has to come before the version file is written, or the wrong profile could be
    // started later.
    EXPECT_FALSE(fs::exists(must(meta::version_json_path(paths, "1.20-forge-47.1"))));

    // Build 10.13 is on the list, but only for 1.7.10.
    EXPECT_FAILS(install("1.20", {LoaderKind::forge, "10.13"}), ErrorCode::not_found, "not on the Forge maven");
    EXPECT_FAILS(install("1.5.1", forge), ErrorCode::not_found, "reason=forgeNoInstaller");
}

TEST_F(Forge, AnOldInstallerGivesItsUniversalJarAndBorrowsTheGamesLibraries)
{
    publish({.id = "1.7.10", .libraries = {library("a:game:1")}});
    // The older layout: "versionInfo" holds the version itself and "install" says which entry of
    // the archive is the library f:forge:10. The address under "invalid" can never resolve, so
    // that jar has to come from the archive; a:game:1 has no address and is taken from the game's
    // own libraries.
    const std::string profile = R"({"install": {"path": "f:forge:10", "filePath": "universal.jar"}, "versionInfo":
        {"id": "old", "libraries": [{"name": "f:forge:10", "url": "https://forge.invalid/"}, {"name": "a:game:1"}]}})";
    serve_installer("/forge/net/minecraftforge/forge/1.7.10-10.13-1.7.10/forge-1.7.10-10.13-1.7.10-installer.jar",
                    test::zip_of({{"install_profile.json", profile}, {"universal.jar", std::string("universal")}}));

    // The build is listed as "1.7.10-10.13-1.7.10", and both spellings must lead to it.
    for (const auto* version : {"10.13", "10.13-1.7.10"}) {
        EXPECT_EQ(must(install("1.7.10", {LoaderKind::forge, version})).version_id, "old");
    }
    EXPECT_THAT(classpath_of("old"), ElementsAre("forge-10.jar", "game-1.jar", "1.7.10.jar"));
    EXPECT_EQ(java_starts(), 0U);
}

} // namespace
} // namespace q7::loader
