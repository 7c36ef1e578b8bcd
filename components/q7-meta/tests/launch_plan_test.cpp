/*
 * Exercises how a parsed version document becomes a launch plan, and how the plan's jars become
 * one classpath string. Most cases go through `plan_of`, which wraps library entries in a minimal
 * document and builds the plan for a chosen system and architecture. `library_names` then strips
 * the client jar, so that a test can compare the libraries alone. Expected failures are matched by
 * error code and, in some cases, by a piece of the message.
 */
#include "q7-meta/classpath.hpp"
#include "q7-meta/launch_plan.hpp"
#include "tests/support/expect.hpp"

#include <gmock/gmock.h>

namespace q7::meta {
namespace {

using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

// `libraries` is the inside of a JSON array: objects parted by commas, without brackets. The
// document is called "mod" but the plan is built for "game", so a test can tell which of the two
// ids names the client jar.
Result<LaunchPlan> plan_of(const std::string& libraries, Os os = Os::linux, Arch arch = Arch::x64)
{
    const auto text = R"({"id":"mod","downloads":{"client":{"url":"https://c"}},"libraries":[)" + libraries + "]}";
    return build_launch_plan(must(parse_version_json(text, "test")), "game", {.os = os, .arch = arch});
}

/// Without the client jar.
Texts library_names(const LaunchPlan& plan)
{
    // The classpath must hold at least the client jar: on an empty one, `size() - 1` would wrap
    // around.
    Texts names;
    for (const auto& path : std::span(plan.classpath).first(plan.classpath.size() - 1)) {
        names.emplace_back(path.file_name());
    }
    return names;
}

TEST(LaunchPlan, FindsEachLibrarysFileAndSource)
{
    // Without an artifact entry, path and URL both follow from the coordinate: "a:c:1:x@zip" gives
    // a/c/1/c-1-x.zip, and a repository without a final slash gets one. Plain http is raised to
    // https, with two exceptions: a loopback address, and a library that brings a sha1. The host
    // 127.0.0.1.m only begins like a loopback address, so it is raised too.
    const struct {
        std::string library;
        std::string path;
        Texts urls;
    } cases[] = {
        {R"({"name":"a.b:c:1"})", "a/b/c/1/c-1.jar", {"https://libraries.minecraft.net/a/b/c/1/c-1.jar"}},
        {R"({"name":"a:c:1:x@zip","url":"https://m"})", "a/c/1/c-1-x.zip", {"https://m/a/c/1/c-1-x.zip"}},
        {R"({"name":"a:c:1","downloads":{"artifact":{"path":"p.jar","url":""}}})", "p.jar", {}},
        {R"({"name":"a:c:1","url":"http://m/"})", "a/c/1/c-1.jar", {"https://m/a/c/1/c-1.jar"}},
        {R"({"name":"a:c:1","url":"http://127.0.0.1.m/"})", "a/c/1/c-1.jar", {"https://127.0.0.1.m/a/c/1/c-1.jar"}},
        {R"({"name":"a:c:1","url":"http://127.0.0.1:9/"})", "a/c/1/c-1.jar", {"http://127.0.0.1:9/a/c/1/c-1.jar"}},
        {R"({"name":"a:c:1","url":"http://m/","sha1":"00"})", "a/c/1/c-1.jar", {"http://m/a/c/1/c-1.jar"}},
    };
    for (const auto& [library, path, urls] : cases) {
        // The library's file stands before the client's in `files`, so the front entry is the one
        // under test.
        const auto file = must(plan_of(library)).files.front();
        EXPECT_EQ(file.path.str(), "libraries/" + path) << library;
        EXPECT_EQ(file.urls, urls) << library;
    }
}

TEST(LaunchPlan, KeepsOneOfEachWantedLibraryAndPutsTheClientLast)
{
    // Of five entries two remain on 64-bit Linux. The server library, the one whose rule allows
    // only macOS and the second "twice" drop out. The netty jar stays although its classifier
    // names another architecture, so a classifier alone does not exclude a library here.
    const auto plan = must(plan_of(R"({"name":"a:twice:1"}, {"name":"a:server:1","clientreq":false},
        {"name":"a:mac:1","rules":[{"action":"allow","os":{"name":"osx"}}]},
        {"name":"io.netty:epoll:4:linux-aarch_64"}, {"name":"a:twice:1"})"));

    EXPECT_THAT(library_names(plan), ElementsAre("twice-1.jar", "epoll-4-linux-aarch_64.jar"));
    EXPECT_EQ(plan.classpath.back().str(), "versions/game/game.jar");
    // The repeated library must not be downloaded twice either: two libraries and the client make
    // three files.
    EXPECT_EQ(plan.files.size(), plan.classpath.size());
}

TEST(LaunchPlan, PicksTheNativesJarOfTheArchitecture)
{
    // All three jars belong to one artifact and at most one may be chosen. On arm32 none fits,
    // which counts as one missing artifact, not three.
    const std::string on_windows = R"({"name":"org.lwjgl:gl:3:natives-windows"},
        {"name":"org.lwjgl:gl:3:natives-windows-x86"}, {"name":"org.lwjgl:gl:3:natives-windows-arm64"})";
    // On arm32 the freetype jar is replaced by a 3.4.3 build, with the "-mojang-2.15.0" part of
    // the version gone, while the sdl one is reported missing. On x86 both are missing.
    const std::string on_linux = R"({"name":"org.lwjgl:lwjgl-freetype:3.4.3-mojang-2.15.0:natives-linux"},
        {"name":"org.lwjgl:lwjgl-sdl:3.3.1:natives-linux"})";
    const struct {
        std::string libraries;
        Os os;
        Arch arch;
        Texts jars;
        std::size_t missing;
    } cases[] = {
        {on_windows, Os::windows, Arch::x64, {"gl-3-natives-windows.jar"}, 0},
        {on_windows, Os::windows, Arch::x86, {"gl-3-natives-windows-x86.jar"}, 0},
        {on_windows, Os::windows, Arch::arm64, {"gl-3-natives-windows-arm64.jar"}, 0},
        {on_windows, Os::windows, Arch::arm32, {}, 1},
        {on_linux, Os::linux, Arch::arm32, {"lwjgl-freetype-3.4.3-natives-linux-arm32.jar"}, 1},
        {on_linux, Os::linux, Arch::x86, {}, 2},
        {R"({"name":"a:b:3:natives-macos-patch"})", Os::macos, Arch::arm64, {"b-3-natives-macos-patch.jar"}, 0},
    };
    for (const auto& [libraries, os, arch, jars, missing] : cases) {
        const auto plan = must(plan_of(libraries, os, arch));
        EXPECT_EQ(library_names(plan), jars) << platform_label(os, arch);
        EXPECT_EQ(plan.missing_lwjgl_natives.size(), missing) << platform_label(os, arch);
    }
}

TEST(LaunchPlan, UnpacksTheJarThatANativesMapNames)
{
    // Only the Linux classifier has a download entry. For Windows the file name has to be worked
    // out from the coordinate and the map's pattern.
    const std::string library = R"({"name":"tv:twitch:5","extract":{"exclude":["META-INF/"]},
        "natives":{"windows":"natives-windows-${arch}","linux":"natives-linux"},
        "downloads":{"classifiers":{"natives-linux":{"path":"given.jar","url":"https://n"}}}})";

    // Listed twice, the library is unpacked twice but downloaded once: the two files are given.jar
    // and the client. A jar to unpack stays off the classpath.
    const auto twice = must(plan_of(library + "," + library));
    ASSERT_EQ(twice.natives.size(), 2U);
    EXPECT_EQ(twice.natives[0].path.str(), "libraries/given.jar");
    EXPECT_THAT(twice.natives[0].exclude, ElementsAre("META-INF/"));
    EXPECT_THAT(library_names(twice), IsEmpty());
    EXPECT_EQ(twice.files.size(), 2U);

    // On x86 "${arch}" becomes 32.
    EXPECT_EQ(must(plan_of(library, Os::windows, Arch::x86)).natives.at(0).path.file_name(),
              "twitch-5-natives-windows-32.jar");
    // The Linux classifier names no architecture, and on x86 its jar is reported missing under the
    // full coordinate. macOS has no key in the map, so there is nothing to unpack.
    EXPECT_THAT(must(plan_of(library, Os::linux, Arch::x86)).missing_natives, ElementsAre("tv:twitch:5:natives-linux"));
    EXPECT_THAT(must(plan_of(library, Os::macos)).natives, IsEmpty());
}

TEST(LaunchPlan, RefusesWhatCannotBeInstalled)
{
    // An empty part makes the coordinate malformed, whereas ".." parses and is refused as a path.
    // An explicit download path has to pass the same check.
    EXPECT_FAILS(plan_of(R"({"name":"a::1"})"), ErrorCode::parse, "invalid maven coordinate");
    EXPECT_FAILS(plan_of(R"({"name":"a:..:1"})"), ErrorCode::unsafe_path);
    EXPECT_FAILS(plan_of(R"({"name":"a:b:1","downloads":{"artifact":{"path":"../x","url":""}}})"),
                 ErrorCode::unsafe_path);
    EXPECT_FAILS(build_launch_plan({.id = "x"}, "x", {}), ErrorCode::parse, "no downloads.client");
}

TEST(Classpath, RefusesAPathThatHoldsTheSeparator)
{
    // The colon separates entries on Linux but not on Windows, where the semicolon does. The same
    // list therefore joins on one system and fails on the other, with the offending path in the
    // error.
    const std::vector<fs::path> jars{"/a.jar", "/b:c.jar"};
    EXPECT_EQ(join_classpath(jars, Os::windows), "/a.jar;/b:c.jar");
    EXPECT_FAILS(join_classpath(jars, Os::linux), ErrorCode::unsupported, "/b:c.jar");
}

} // namespace
} // namespace q7::meta
