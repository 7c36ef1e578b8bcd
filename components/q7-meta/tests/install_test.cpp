/*
 * Installs small made-up versions from a local host and checks the files on disk, the requests
 * made and the errors returned. Each test publishes a version, installs it, then usually changes a
 * file, a setting or the host and installs again. The data folder and file index last through a
 * test, so a later install meets what an earlier one left. Request counts show what was fetched
 * anew, and mean something only after `forget_requests`.
 */
#include "q7-base/text.hpp"
#include "q7-meta/install.hpp"
#include "q7-meta/tests/game_host.hpp"
#include "q7-meta/versions.hpp"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace q7::meta {
namespace {

using test::must;
using testing::ElementsAre;

// The host is a base class, so its server and paths exist before the members below are initialised
// from them.
class InstallVersion : public testing::Test, public test::GameHost {
protected:
    Result<VersionInstall> install(std::string_view id, const InstallOptions& options = {})
    {
        // A new client each time, so no manifest is remembered in memory: a repeat relies on the
        // cache file. It also picks up changes that a test made to `settings`.
        return install_version(MetaClient(paths, http, settings), index, platform, id, options);
    }

    void publish_game()
    {
        const auto log = file("/log.xml", "<log/>");
        // Two of the three assets have the same bytes, so they come to two objects.
        publish({
            .id = "1.20",
            .libraries = {library("a:b:1")},
            .asset_index = asset_index({{"icon.png", "icon"}, {"copy.png", "icon"}, {"sound.ogg", "sound"}}),
            .logging = Logging{LoggingConfig{.file = {"client.xml", *log.sha1, *log.size, log.url}}},
        });
    }

    MetaConfig settings = config();
    // Linux on x64 by default, with no features.
    Platform platform;
    const fs::path shared = paths.shared_dir();
    const fs::path jar = shared / "libraries/a/b/1/b-1.jar";
};

TEST_F(InstallVersion, FetchesEveryFileAndReportsItsStages)
{
    publish_game();
    // Kept only in the data folder and absent from the manifest. It brings no files, so all that
    // is installed comes from its parent.
    ASSERT_OK(store_version_json(paths, {.id = "modded", .inherits_from = "1.20"}));
    Guarded<std::vector<std::string>> reports;
    const ProgressReporter progress(7, [&](const Progress& report) {
        // Other kinds of report are left out, so the list below can be exact.
        if (const auto* at = std::get_if<StageProgress>(&report)) {
            reports.lock()->push_back(fmt::format("{} {}/{}", enum_name(at->stage), at->done, at->total));
        } else if (std::holds_alternative<DoneProgress>(report)) {
            reports.lock()->emplace_back("done");
        }
    });

    EXPECT_EQ(must(install("modded", {.progress = progress})).plan.version.id, "modded");

    EXPECT_THAT(test::files_below(shared),
                ElementsAre("assets/indexes/5.json", "assets/log_configs/client.xml",
                            testing::StartsWith("assets/objects/"), testing::StartsWith("assets/objects/"),
                            "libraries/a/b/1/b-1.jar", "versions/1.20/1.20.jar"));
    // The four are the library, the client jar, the log configuration and the asset index; the two
    // are the distinct asset objects.
    EXPECT_THAT(reports.copy(), ElementsAre("meta 0/1", "meta 1/1", "libraries 0/4", "libraries 4/4", "assets 0/2",
                                            "assets 2/2", "done"));
}

TEST_F(InstallVersion, ARepeatFetchesOnlyWhatChangedOrIsMissing)
{
    publish_game();
    ASSERT_OK(install("1.20"));
    server.forget_requests();
    ASSERT_OK(install("1.20"));
    // The manifest is still fresh and every file is in place, so nothing is asked of the host.
    EXPECT_EQ(server.count(), 0U);

    const auto sound = net::sha1_hex("sound");
    fs::remove(shared / "assets/objects" / sound.substr(0, 2) / sound);
    // Seven bytes in place of nine, so the size alone gives the damage away without a full check.
    test::write(jar, "damaged");
    // Checking only must report the damage and repair nothing, hence still no request.
    EXPECT_FAILS(install("1.20", {.verify_only = true}), ErrorCode::hash_mismatch);
    EXPECT_EQ(server.count(), 0U);

    ASSERT_OK(install("1.20"));
    // One for the sound that was removed and one for the damaged jar.
    EXPECT_EQ(server.count(), 2U);
    EXPECT_EQ(test::read(jar), "a library");
}

TEST_F(InstallVersion, AFullCheckFindsDamageThatKeptSizeAndTime)
{
    publish_game();
    ASSERT_OK(install("1.20"));
    const auto modified = fs::last_write_time(jar);
    // The same nine-byte length, and the time is put back after the write, so only the contents
    // differ.
    fs::last_write_time(test::write(jar, "A LIBRARY"), modified);

    // The ordinary check passes over this damage; the full one on the next line fetches the jar
    // again.
    EXPECT_EQ(must(install("1.20")).libraries.fetched, 0U);
    EXPECT_EQ(must(install("1.20", {.full_check = true})).libraries.fetched, 1U);
}

TEST_F(InstallVersion, AnInstalledVersionResolvesWithEveryHostDown)
{
    publish_game();
    ASSERT_OK(install("1.20"));
    // No age is below zero, so the cached manifest never counts as fresh and the hosts have to be
    // tried.
    settings.cache_ttl = 0s;
    settings.manifest_url = test::HttpServer::refused_url();
    settings.mirror_base = test::HttpServer::refused_url();
    // The files' own host refuses too, so whatever is still found must come from disk.
    go_down();

    const auto installed = must(install("1.20"));
    // Tells that the manifest is the old cached copy, used because neither the mirror nor the main
    // host answered.
    EXPECT_TRUE(installed.offline);
    EXPECT_EQ(installed.assets.total, 2U);
}

TEST_F(InstallVersion, AVirtualIndexIsLaidOutByName)
{
    publish({.id = "1.6", .asset_index = asset_index({{"lang/en.txt", "hello"}, {"icon.png", "icon"}}, true)});
    const auto english = shared / "assets/virtual/5/lang/en.txt";
    // Both names are laid out below "virtual/5", where 5 is the id of the index.
    EXPECT_EQ(must(install("1.6")).linked_assets, 2U);

    // The name could be a link to the stored object, and writing through it would damage that as
    // well. Removing it first confines the damage to the laid-out file.
    fs::remove(english);
    test::write(english, "cut");
    // Only the altered file is laid out again; "icon.png" is left as it was.
    EXPECT_EQ(must(install("1.6")).linked_assets, 1U);
    EXPECT_EQ(test::read(english), "hello");
}

TEST_F(InstallVersion, AnAssetIndexCannotNameAFileElsewhere)
{
    // From "assets/virtual/5" this name would climb to "assets/escaped", outside the index's own
    // folder.
    publish({.id = "1.6", .asset_index = asset_index({{"../../escaped", "x"}}, true)});
    EXPECT_FAILS(install("1.6"), ErrorCode::unsafe_path);
    // The hash becomes part of a path too, so one that is no digest is refused while planning,
    // before any download.
    EXPECT_FAILS(plan_asset_objects({.objects = {{"a", {.hash = "../x"}}}}, ""), ErrorCode::parse,
                 "invalid asset hash");
}

TEST_F(InstallVersion, AnArmJarIsCheckedByItsPublishedDigestWhenItIsDownloaded)
{
    // The version lists only the x64 jar. The ARM one has to be derived from it, and so has no
    // digest in the document.
    publish({.id = "1.20", .libraries = {library("org.lwjgl:lwjgl:3.3.1:natives-linux")}});
    const std::string arm_jar = "/central/org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux-arm64.jar";
    const auto installed = shared / "libraries/org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux-arm64.jar";
    const auto digest = net::sha1_hex("arm code");
    platform.arch = Arch::arm64;
    server.serve(arm_jar, "arm code");

    // The first three give no usable digest. The third has 42 hex digits, which must not be cut
    // down to a valid 40. The fourth is well formed but belongs to other bytes.
    const struct {
        std::string_view what;
        test::HttpReply published;
        ErrorCode error;
    } refused[] = {
        {"no digest", {.status = net::status::not_found}, ErrorCode::http},
        {"not a digest", {.body = "<html>moved</html>"}, ErrorCode::parse},
        {"digest run on", {.body = digest + "ff  lwjgl.jar"}, ErrorCode::parse},
        {"another jar's", {.body = net::sha1_hex("other code") + "\n"}, ErrorCode::hash_mismatch},
    };
    for (const auto& [what, published, error] : refused) {
        SCOPED_TRACE(what);
        server.reply(arm_jar + ".sha1", published);
        EXPECT_FAILS(install("1.20"), error, error == ErrorCode::hash_mismatch ? "" : "refusing to install");
        // No failure may leave a jar behind, and the next case relies on starting without one.
        EXPECT_FALSE(fs::exists(installed));
    }

    // Upper case, and a file name after the digest, are both accepted.
    server.serve(arm_jar + ".sha1", text::to_upper(digest) + "  lwjgl.jar\n");
    EXPECT_EQ(must(install("1.20")).plan.arm_natives.size(), 1U);
    EXPECT_EQ(test::read(installed), "arm code");
    server.forget_requests();
    ASSERT_OK(install("1.20"));
    // Neither the jar nor its digest is asked for again once the jar is installed.
    EXPECT_EQ(server.count(), 0U);

    // A full check asks for the digest again, so it finds a jar damaged in place.
    const auto modified = fs::last_write_time(installed);
    // Length and time are kept, as in the full check of an ordinary library above.
    fs::last_write_time(test::write(installed, "ARM CODE"), modified);
    EXPECT_EQ(must(install("1.20", {.full_check = true})).libraries.fetched, 1U);
    EXPECT_EQ(test::read(installed), "arm code");
}

} // namespace
} // namespace q7::meta
