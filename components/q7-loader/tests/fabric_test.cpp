/*
 * Installs loaders of the Fabric family against a test server that stands in for the game's and
 * the loaders' services, and checks the ids, requests and class paths that result. The tests on
 * the fixture publish a game first, then serve the lists and profiles its loader needs, and then
 * install. The last test needs no server: it reads the launch id back from an instance and a
 * temporary data folder.
 */
#include "q7-loader/tests/loader_host.hpp"

#include <gmock/gmock.h>

namespace q7::loader {
namespace {

using test::must;
using testing::ElementsAre;

class FabricFamily : public testing::Test, public test::LoaderHost {
protected:
    void serve_profile(const std::string& route, const meta::VersionJson& profile)
    {
        server.serve(route, json::compact(profile));
    }
};

TEST_F(FabricFamily, InstallsTheNewestStableVersionOnceAndEncodesItsUrl)
{
    publish({.id = "1.14 Pre#4", .libraries = {library("org.ow2.asm:asm:6")}});
    // Neither entry has a "stable" field, so the text decides: "0.9-beta.1" has a "-" and is
    // passed over, though it is newer than "0.8+build.2".
    server.serve("/quilt/versions/loader/1.14 Pre#4",
                 R"([{"loader":{"version":"0.9-beta.1"}},{"loader":{"version":"0.8+build.2"}}])");
    const std::string id = "quilt-loader-0.8+build.2-1.14 Pre#4";
    serve_profile("/quilt/versions/loader/1.14 Pre#4/*",
                  {.id = id, .inherits_from = "1.14 Pre#4", .libraries = {library("org.ow2.asm:asm:9")}});

    const auto installed = must(install("1.14 Pre#4", {LoaderKind::quilt}));
    EXPECT_EQ(installed.version_id, id);
    EXPECT_EQ(server.requests("/quilt/*").back().target,
              "/quilt/versions/loader/1.14%20Pre%234/0.8+build.2/profile/json");
    // Both the game and the loader bring asm. Only the loader's version 9 may stay, ahead of the
    // game's jar.
    EXPECT_THAT(classpath_of(id), ElementsAre("asm-9.jar", "1.14 Pre#4.jar"));

    server.forget_requests();
    // Naming the version spares the lookup of the list, so the installed files alone must be
    // enough.
    ASSERT_OK(install("1.14 Pre#4", {LoaderKind::quilt, installed.loader_version}));
    EXPECT_EQ(server.count(), 0U);
}

TEST_F(FabricFamily, OldGamesLoseTheLibrariesThatClashWithTheLoader)
{
    publish({.id = "b1.7.3",
             .libraries = {library("net.minecraft:launchwrapper:1.5"), library("org.ow2.asm:asm-all:4.1"),
                           library("a:kept:1")}});
    // Our mirror, which is asked first, does not know it.
    serve_profile(
        "/babric/versions/loader/b1.7.3/1/profile/json",
        {.id = "fabric-loader-1-b1.7.3", .inherits_from = "b1.7.3", .libraries = {library("org.ow2.asm:asm-all:5")}});

    const auto installed = must(install("b1.7.3", {LoaderKind::babric, "1"}));
    // launchwrapper goes although the loader brings none of its own, asm-all 4.1 gives way to 5,
    // and the unrelated library stays.
    EXPECT_THAT(classpath_of(installed.version_id), ElementsAre("asm-all-5.jar", "kept-1.jar", "b1.7.3.jar"));
}

TEST_F(FabricFamily, AProfileForSomethingElseIsNotKept)
{
    publish({.id = "1.20"});
    // No parent, a wrong parent, and an id that is the game's own.
    const std::pair<meta::VersionJson, const char*> cases[] = {
        {{.id = "fabric-loader-1-1.20"}, "inheritsFrom=None"},
        {{.id = "fabric-loader-1-1.20", .inherits_from = "1.19"}, R"(inheritsFrom=Some("1.19"))"},
        {{.id = "1.20", .inherits_from = "1.20"}, "unexpected profile id"},
    };
    for (const auto& [profile, message] : cases) {
        // Each round asks for the same loader version, so a refused profile that was kept could
        // change the result of the next round.
        serve_profile("/fabric/versions/loader/1.20/1/profile/json", profile);
        EXPECT_FAILS(install("1.20", {LoaderKind::fabric, "1"}), ErrorCode::parse, message);
    }

    // An empty list is a valid answer, but leaves no version to choose.
    server.serve("/fabric/versions/loader/1.20", "[]");
    EXPECT_FAILS(install("1.20", {LoaderKind::fabric}), ErrorCode::not_found, "loader=Fabric");
}

TEST(LaunchVersionId, IsTheGameVersionOrTheLoadersProfile)
{
    const test::TempDir home;
    const DataPaths paths(home.path());
    auto instance = new_instance("a", "A", "1.20");
    EXPECT_EQ(launch_version_id(paths, instance), "1.20");

    instance.loader.loader = LoaderKind::fabric;
    EXPECT_FAILS(launch_version_id(paths, instance), ErrorCode::not_found, "isn't installed yet");
    instance.loader.version = "0.15";
    EXPECT_FAILS(launch_version_id(paths, instance), ErrorCode::not_found, "hint=");
    // The file holds the id of an installed profile, and its line end is not part of the id.
    test::write(home / "meta/loaders/fabric/1.20/0.15.id", "noted\n");
    EXPECT_EQ(launch_version_id(paths, instance), "noted");
    // An id recorded in the instance wins over the one in the file, which is still there.
    instance.loader_profile_id = "recorded";
    EXPECT_EQ(launch_version_id(paths, instance), "recorded");
}

} // namespace
} // namespace q7::loader
