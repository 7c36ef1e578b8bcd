/*
 * Checks the files laid out on disk before a start: natives unpacked from jars, the client jar
 * placed under the loader's name, and the additions that old Forge versions need. The tests work
 * on real archives in temporary folders, and `forge` makes version documents whose id and
 * libraries select the case. `LegacyForge` puts a local HTTP server in the place of the download
 * sources. Its folders last for a whole test, so a second `prepare` meets what the first one left.
 */
#include "q7-archive/zip_reader.hpp"
#include "q7-archive/zip_writer.hpp"
#include "q7-launch/client_jar.hpp"
#include "q7-launch/legacy_forge.hpp"
#include "q7-launch/natives.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <gtest/gtest.h>

namespace q7::launch {
namespace {

using Names = std::vector<std::string>;

// The contents of the entries don't matter to these tests, so each name serves for both fields.
void write_jar(const fs::path& path, const Names& entries)
{
    std::vector<archive::ZipItem> items;
    for (const auto& name : entries) {
        items.push_back({name, name});
    }
    test::must(archive::write_zip(path, items));
}

// Sets just the parts that the tests vary around a fixed main class. `artifact` is a parameter
// because the 1.7.10 case names its Forge library "forge" instead of "minecraftforge".
meta::VersionJson forge(std::string id, const std::string& launchwrapper,
                        const std::string& artifact = "minecraftforge")
{
    return {
        .id = std::move(id),
        .main_class = "net.minecraft.launchwrapper.Launch",
        .libraries = {{"net.minecraftforge:" + artifact + ":1"}, {"net.minecraft:launchwrapper:" + launchwrapper}},
    };
}

TEST(Natives, OnlyLibrariesAreUnpackedAndOnlyIntoTheirFolder)
{
    const test::TempDir dir;
    // "mac/" is the jar's list of exclusions, so mac/a.dylib stays out although it is a library.
    // The manifest stays out as well.
    const meta::NativeJar jars[] = {{RelPath::trusted("n.jar"), {"mac/"}}};
    write_jar(dir / "n.jar", {"META-INF/MANIFEST.MF", "mac/a.dylib", "linux/a.so", "b.so"});
    ASSERT_OK(extract_natives(dir.path(), jars, dir / "out", {}));
    EXPECT_EQ(test::files_below(dir / "out"), (Names{"b.so", "linux/a.so"}));

    // This name would climb out of the target folder, so the extraction has to fail and name the
    // jar.
    write_jar(dir / "n.jar", {"../up.so"});
    EXPECT_FAILS(extract_natives(dir.path(), jars, dir / "out", {}), ErrorCode::unsafe_path, "jar=");
    test::write(dir / "n.jar", "no zip");
    EXPECT_FAILS(extract_natives(dir.path(), jars, dir / "out", {}), ErrorCode::parse, "broken natives jar: ");
}

TEST(ClientJar, GoesUnderTheLoadersNameAndLosesItsSignatureForOldForge)
{
    const test::TempDir shared;
    const auto game_jar = RelPath::trusted("versions/game/game.jar");
    write_jar(shared.path() / game_jar, {"META-INF/MANIFEST.MF", "META-INF/M.SF", "META-INF/m.rsa", "META-INF/s/A.SF"});
    // Starts from a fresh plan each time, so what a repeated call can reuse is on disk and not in
    // the plan.
    const auto place = [&](const std::string& id) {
        meta::LaunchPlan plan{forge(id, "1.5"), "game", game_jar, {game_jar}};
        test::must(place_client_jar(plan, shared.path(), {}));
        EXPECT_EQ(plan.classpath.at(0).file_name(), id + ".jar");
        return shared.path() / plan.classpath.at(0);
    };
    // For 1.6.4 the placed jar is the game's jar itself under a second name, not a copy.
    EXPECT_TRUE(os::same_file(place("1.6.4-Forge"), shared.path() / game_jar));

    // Two of the four entries are gone from the copy. Signature files of a jar lie directly in
    // META-INF and in either letter case, which fits M.SF and m.rsa but not the nested A.SF.
    const auto copy = place("1.5.2-Forge");
    const auto first = os::file_info(copy)->modified;
    EXPECT_EQ(test::must(archive::ZipReader::open(copy)).entries().size(), 2U);
    // An unchanged time of modification shows that the second placement kept the copy instead of
    // writing it again.
    EXPECT_EQ(os::file_info(place("1.5.2-Forge"))->modified, first);

    // Once the game's jar has changed, the stripped copy must be made anew, now with one entry,
    // and the other name must lead to the new jar.
    write_jar(shared.path() / game_jar, {"repaired.class"});
    EXPECT_EQ(test::must(archive::ZipReader::open(place("1.5.2-Forge"))).entries().size(), 1U);
    EXPECT_TRUE(os::same_file(place("1.6.4-Forge"), shared.path() / game_jar));
}

class LegacyForge : public testing::Test {
protected:
    // Returns the extra JVM arguments. With `mc` left empty the game version has to come from the
    // version document: "1.6.4-Forge9" still leads to mods/1.6.4.
    Result<Names> prepare(const meta::VersionJson& version, std::string mc = "")
    {
        test::must(os::create_dirs(game));
        const ProgressReporter progress(1, [&](const Progress&) { ++reports; });
        const Instance instance{.id = "old", .mc = std::move(mc), .loader = {LoaderKind::forge}};
        return prepare_legacy_forge({paths, http, progress, server.url("/maven"), server.url("/fml")}, instance,
                                    version);
    }

    // The order of these members matters, as they are initialised from top to bottom: `paths`
    // reads `home`, and `game` reads `paths`.
    test::TempDir home;
    test::HttpServer server;
    DataPaths paths{home.path()};
    net::HttpClient http{{.retries = 0}};
    fs::path game = paths.game_dir("old");
    int reports = 0;
};

TEST_F(LegacyForge, GetsTheJavaFixerOnce)
{
    const std::string jar = "net/minecraftforge/lex/legacyjavafixer/1.0/legacyjavafixer-1.0.jar";
    // The length is accepted but the bytes are wrong, so it is the hash that makes the download
    // fail.
    const std::string of_its_size(6245, 'x');
    server.serve("/maven/" + jar, of_its_size);
    EXPECT_FAILS(prepare(forge("1.6.4-Forge9", "1.9")), ErrorCode::hash_mismatch);

    // The same bytes pass when they already lie in the shared libraries: a file in place isn't
    // hashed again.
    test::write(paths.shared_libraries_dir() / jar, of_its_size);
    EXPECT_EQ(prepare(forge("1.6.4-Forge9", "1.9")), Names{});
    EXPECT_EQ(prepare(forge("1.6.4-Forge9", "1.9")), Names{});
    EXPECT_EQ(test::files_below(game), Names{"mods/1.6.4/legacyjavafixer-1.0.jar"});
    // Counted over all three calls, so at least two of them reported nothing.
    EXPECT_EQ(reports, 1);
}

TEST_F(LegacyForge, LosesItsSplashUnlessThePlayerHasChosen)
{
    const auto version = forge("1.7.10-Forge10", "1.12", "forge");
    ASSERT_OK(prepare(version, "1.7.10"));
    EXPECT_EQ(test::files_below(game), Names{"config/splash.properties"});
    // A file that exists is the player's choice and must survive the next preparation.
    test::write(game / "config/splash.properties", "mine");
    ASSERT_OK(prepare(version, "1.7.10"));
    EXPECT_EQ(test::read(game / "config/splash.properties"), "mine");
}

TEST_F(LegacyForge, FindsItsGameFolderInTheUsersHome)
{
    // The link first points elsewhere, and the preparation has to turn it to the game folder.
    // These versions look for ".minecraft" below user.home, hence the argument with the instance's
    // folder.
    const auto link = paths.instance_dir("old") / ".minecraft";
    ASSERT_OK(os::create_parent_dirs(link));
    ASSERT_OK(os::create_symlink("elsewhere", link));
    EXPECT_EQ(prepare(forge("1.4.7-Forge6", "1.12")), Names{"-Duser.home=" + paths.instance_dir("old").native()});
    EXPECT_TRUE(os::same_file(link, game));

    // Now a real folder takes the place of the link. It must be left alone with its contents, and
    // then no argument is given.
    ASSERT_OK(os::remove_file(link));
    test::write(link / "world", "");
    EXPECT_EQ(prepare(forge("1.4.7-Forge6", "1.12")), Names{});
    EXPECT_TRUE(os::is_file(link / "world"));

    server.serve("/fml/deobfuscation_data_1.5.2.zip", std::string(201404, 'x'));
    EXPECT_FAILS(prepare(forge("1.5.2-Forge7", "1.12")), ErrorCode::hash_mismatch);
}

} // namespace
} // namespace q7::launch
