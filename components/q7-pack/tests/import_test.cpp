/*
 * Checks how versions, game folders, instances and zips of other launchers are recognised, and how
 * import_instance then turns a scan into an instance. The tests build small folders and archives
 * in temporary directories, scan them and compare the choices, kinds or errors that come out. The
 * import tests go on to look at the new instance's files, its record and the object store. An
 * import works from an earlier scan, so some tests change the files or the store in between.
 */
#include "q7-os/links.hpp"
#include "q7-pack/import/archive.hpp"
#include "q7-pack/import/find.hpp"
#include "q7-pack/import/import_instance.hpp"
#include "q7-pack/import/version_loader.hpp"
#include "q7-pack/tests/fixture.hpp"
#include "q7-store/unused_objects.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <zip.h>

namespace q7::pack {
namespace {

using testing::Field;

/// As an archiver on Unix packs a symbolic link.
void mark_as_link(const fs::path& archive, const std::string& name)
{
    int error = 0;
    auto* zip = zip_open(archive.c_str(), 0, &error);
    ASSERT_NE(zip, nullptr);
    const auto index = zip_name_locate(zip, name.c_str(), 0);
    // For an entry marked as Unix the upper 16 bits hold the st_mode, hence the shift. The entry's
    // bytes stay as they were and now read as the link's target.
    ASSERT_EQ(zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777U) << 16U), 0);
    // libzip writes the change to disk only on close, so there is no link before this succeeds.
    ASSERT_EQ(zip_close(zip), 0);
}

// Names no id: the game version comes from inheritsFrom and the loader version from the end of the
// library name, which makes the label Fabric 1.20.1 below.
const std::string fabric_version =
    R"({"inheritsFrom":"1.20.1","libraries":[{"name":"net.fabricmc:fabric-loader:0.15.7"}]})";
const std::string vanilla_components = R"({"components":[{"uid":"net.minecraft","version":"1.20.1"}]})";

TEST(VersionLoader, IsToldFromLibrariesArgumentsAndId)
{
    struct Case {
        const char* id;
        const char* library;
        const char* arguments;
        const char* expected;
    };
    // The id x carries no version, so those rows show libraries and arguments at work. In
    // 1.7.10-10.13.4.1614-1.7.10 the game version is cut off at both ends, leaving 10.13.4.1614.
    // Arguments outrank the library: 47.2.20 is told, not 47.2.0. NeoForge for 1.20.1 is told as
    // Forge with a note and no version. Where --fml.mcVersion lacks its value, 1.8.9 is taken from
    // the id, past the lone 2 and without the closing dot.
    for (const auto& [id, library, arguments, expected] : std::vector<Case>{
             {"quilt-1.20.4", "org.quiltmc:quilt-loader:0.23.1:all", "", "1.20.4 quilt 0.23.1"},
             {"x", "net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10", "", "1.7.10 forge 10.13.4.1614"},
             {"x", "net.minecraftforge:fmlloader:1.20.1-47.2.0", "--fml.forgeVersion 47.2.20", "1.20.1 forge 47.2.20"},
             {"neoforge-21.1.9", "", "--fml.neoForgeVersion 21.1.9 --fml.mcVersion 1.21.1", "1.21.1 neoforge 21.1.9"},
             {"x", "net.neoforged:forge:1.20.1-47.1.106", "", "1.20.1 forge - neoforge1201AsForge"},
             {"1.20.1-OptiFine_I6", "optifine:OptiFine:I6", "", "1.20.1 vanilla - optifineSkipped"},
             {"Pack 2 for 1.8.9.", "", "--fml.mcVersion", "1.8.9 vanilla -"},
             {"b1.7.3", "", "", "b1.7.3 vanilla -"},
             {"b1.1_02", "", "", "b1.1_02 vanilla -"},
             {"23w31a", "", "", "- vanilla -"},
         }) {
        const auto info = detect_version_loader(
            Object{{"id", id}, {"libraries", Array{Object{{"name", library}}}}, {"minecraftArguments", arguments}});
        auto told = fmt::format("{} {} {}", info.mc.value_or("-"), enum_name(info.loader.loader),
                                info.loader.version.value_or("-"));
        for (const auto note : info.notes) {
            told += fmt::format(" {}", enum_name(note));
        }
        EXPECT_EQ(told, expected);
    }
}

TEST(GameFolder, ListsLoadersFirstAndFollowsProfilesToTheirFolders)
{
    const test::TempDir dir;
    EXPECT_FAILS(scan_import_folder(dir.path()), ErrorCode::not_found, "reason=notMinecraftDir");
    write_folder(dir.path(), {{"versions/stray", ""}, {"versions/bad/bad.json", "{"}});
    EXPECT_FAILS(scan_import_folder(dir.path()), ErrorCode::not_found, "reason=noVersions");

    const auto profile = [](const char* version, const fs::path& game_dir) {
        return json::compact(json::Value(
            Object{{"profiles", Object{{"p", Object{{"lastVersionId", version}, {"gameDir", game_dir.native()}}}}}}));
    };
    // The profile of usual names the scanned folder itself with a trailing slash, so it must still
    // count as sharing the mods there, while own plays in a folder of its own. B.JAR counts
    // despite its upper case; folder.jar is a directory and doesn't.
    write_folder(dir.path(), {{"versions/1.19.2/1.19.2.json", R"({"id":"1.19.2"})"},
                              {"versions/own/own.json", fabric_version},
                              {"versions/usual/usual.json", fabric_version},
                              {"launcher_profiles.json", profile("usual", dir / "")},
                              {"tlauncher_profiles.json", profile("own", dir / "own")},
                              {"own/saves/Mine/level.dat", ""},
                              {"own/saves/Empty/icon.png", ""},
                              {"own/shaderpacks/a.zip", ""},
                              {"own/shaderpacks/a.zip.txt", ""},
                              {"mods/B.JAR", ""},
                              {"mods/folder.jar/x", ""}});
    fs::create_directory_symlink("Mine", dir / "own/saves/Linked");

    const auto choices = must(scan_import_folder(dir.path())).choices;
    ASSERT_THAT(choices, ElementsAre(Field(&ImportChoice::key, "own"), Field(&ImportChoice::label, "Fabric 1.20.1"),
                                     Field(&ImportChoice::label, "Minecraft 1.19.2")));
    EXPECT_FALSE(choices[0].shared_mods);
    EXPECT_THAT(choices[0].worlds, ElementsAre("Mine"));
    EXPECT_EQ(choices[0].shaderpacks, 1);
    EXPECT_TRUE(choices[1].shared_mods);
    EXPECT_THAT(choices[1].mods, ElementsAre(Field(&ModRow::file, "mods/B.JAR")));
}

TEST(PrismInstance, GivesItsLoaderAndJavaSettings)
{
    const test::TempDir dir;
    // Each call writes the files anew. The scan is given the game folder inside the instance, so
    // the launcher's own files have to be found one level up.
    const auto scan = [&](const std::string& components, const std::string& config) {
        write_folder(dir.path(),
                     {{"mmc-pack.json", components}, {"instance.cfg", config}, {"minecraft/options.txt", ""}});
        return scan_import_folder(dir / "minecraft/");
    };

    // cachedVersion serves where version is absent. MaxMemAlloc and JvmArgs count because their
    // Override switches are true. The quotes around the whole of JvmArgs go, and the two spaces
    // split once, giving -Da=1 and -Xss2m with no empty argument between. The CRLF line ends must
    // leave no trace in the values.
    const auto tuned = must(scan(R"({"components":[{"uid":"net.minecraft","cachedVersion":"1.20.1"},
                                     {"uid":"optifine.OptiFine"},{"uid":"net.neoforged","version":"47.1.106"}]})",
                                 "[General]\r\nname = Sky\r\nOverrideMemory=true\r\nMaxMemAlloc=4096\r\n"
                                 "OverrideJavaArgs=true\r\nJvmArgs=\"-Da=1  -Xss2m\""))
                           .choices.at(0);
    EXPECT_EQ(std::tie(tuned.label, tuned.mc, tuned.memory_mb, tuned.has_options),
              std::tuple("Sky", "1.20.1", 4096U, true));
    EXPECT_EQ(tuned.loader, LoaderSpec{LoaderKind::forge});
    EXPECT_THAT(tuned.notes, ElementsAre(ImportNote::neoforge1201_as_forge, ImportNote::optifine_skipped));
    EXPECT_THAT(tuned.jvm_args, ElementsAre("-Da=1", "-Xss2m"));

    // Without OverrideMemory the 4096 is ignored. Here the quotes belong to single arguments, not
    // to the value as a whole, so they stay. With no name given, the folder's name is the label.
    const auto plain =
        must(scan(vanilla_components, "MaxMemAlloc=4096\nOverrideJavaArgs=true\nJvmArgs=\"-Da\" \"-Db\""))
            .choices.at(0);
    EXPECT_EQ(plain.label, dir.path().filename());
    EXPECT_EQ(plain.memory_mb, std::nullopt);
    EXPECT_THAT(plain.jvm_args, ElementsAre("\"-Da\"", "\"-Db\""));

    // A version of the wrong type is an error even beside a usable cachedVersion, which stands in
    // only for an absent one.
    EXPECT_FAILS(scan(R"({"components":[{"uid":"net.minecraft","version":1,"cachedVersion":"1"}]})", ""),
                 ErrorCode::parse, "no net.minecraft component");
}

TEST(OtherLaunchers, AreFoundOnceInTheirUsualPlacesOrInTheListedOnes)
{
    const test::TempDir home;
    // Both variables point into the temporary directory, so that launchers installed on the
    // machine running the test don't turn up. The list is unset, which isn't the same as empty.
    const test::ScopedEnv home_variable("HOME", home.path());
    const test::ScopedEnv data_variable("XDG_DATA_HOME", home / "data");
    const test::ScopedEnv no_list("Q7_IMPORT_DIRS", std::nullopt);
    const auto found = [&] {
        std::vector<std::string> paths;
        for (const auto& source : find_other_launchers()) {
            paths.push_back(source.path.lexically_relative(home.path()));
        }
        return paths;
    };
    const std::string flatpak = ".var/app/org.prismlauncher.PrismLauncher/data/PrismLauncher/instances/c";
    // The first properties file names an empty folder and adds nothing. In the second the colon is
    // escaped, as Java properties files do, and must be read back as t:l. instgroups.json lies
    // among the instances but is no folder.
    write_folder(home.path(), {{".minecraft/versions/1.8/1.8.json", ""},
                               {"t:l/versions/1.8/1.8.json", ""},
                               {".tlauncher/tlauncher-2.0.properties", "minecraft.gamedir="},
                               {".tlauncher/legacy-2.0.properties", "minecraft.gamedir=" + (home / "t\\:l").native()},
                               {"data/PrismLauncher/instances/instgroups.json", ""},
                               {"data/PrismLauncher/instances/a/mmc-pack.json", ""},
                               {"data/multimc/instances/b/mmc-pack.json", ""},
                               {flatpak + "/mmc-pack.json", ""}});
    fs::create_directory_symlink(home / "data/PrismLauncher/instances/a", home / "data/multimc/instances/again");
    EXPECT_THAT(found(), ElementsAre(".minecraft", "t:l", "data/PrismLauncher/instances/a", "data/multimc/instances/b",
                                     flatpak));

    // The quotes keep t:l in one piece, while outside them both ; and : separate items. The empty
    // item is skipped, data is dropped as it is no launcher folder itself, and .minecraft loses
    // its trailing slash. The usual places aren't searched any more.
    const test::ScopedEnv list("Q7_IMPORT_DIRS",
                               fmt::format("\"{0}/t:l\";;{0}/data:{0}/.minecraft/", home.path().native()));
    EXPECT_THAT(found(), ElementsAre("t:l", ".minecraft"));
    // An empty list is still a list and turns the search off; an unset one means the usual places.
    const test::ScopedEnv empty_list("Q7_IMPORT_DIRS", "");
    EXPECT_THAT(found(), ElementsAre());
}

TEST(ImportZip, TellsItsKindsApartAndUnpacksOnlyTheInstance)
{
    const test::TempDir dir;
    const auto scan = [&](const Files& files) { return scan_import_zip(write_zip(dir / "a.zip", files), dir / "out"); };
    const std::string manifest = R"({"files":0})";

    EXPECT_EQ(scan({{"mmc-pack.json", ""}, {"modrinth.index.json", ""}}), ZipKind::modrinth_pack);
    // Two folders down is too deep for an instance, so the manifest decides. One folder down, as
    // with A/mmc-pack.json below, the instance wins over the same manifest.
    EXPECT_EQ(scan({{"a/b/mmc-pack.json", ""}, {"manifest.json", manifest}}), ZipKind::curse_forge_pack);
    EXPECT_FAILS(scan({{"manifest.json", manifest + std::string(4 * 1024 * 1024, ' ')}}), ErrorCode::unsupported,
                 "unknownZip");
    EXPECT_FAILS(scan_import_zip(test::write(dir / "text.zip", "text"), dir / "out"), ErrorCode::parse, "badZip");
    EXPECT_FAILS(scan({{"A/mmc-pack.json", ""}, {"A/../evil", ""}}), ErrorCode::unsafe_path, "zip_entry=A/../evil");

    // Long comes first in the archive, yet A is taken, so order doesn't decide. The unpacked files
    // lose the A/ in front, and the link, the manifest and the other folder stay out.
    const auto exported = write_zip(dir / "a.zip", {{"Long/mmc-pack.json", ""},
                                                    {"A/mmc-pack.json", ""},
                                                    {"A/.minecraft/a", ""},
                                                    {"A/.minecraft/link", "/home"},
                                                    {"manifest.json", manifest}});
    mark_as_link(exported, "A/.minecraft/link");
    EXPECT_EQ(scan_import_zip(exported, dir / "out"), ZipKind::instance_folder);
    EXPECT_THAT(test::files_below(dir / "out"), ElementsAre(".minecraft/a", "mmc-pack.json"));

    auto swollen = small_files("A/.minecraft");
    swollen.emplace_back("A/mmc-pack.json", "");
    EXPECT_FAILS(scan_import_zip(swell(write_zip(dir / "b.zip", swollen), "A/.minecraft/"), dir / "swollen"),
                 ErrorCode::io, "needed=");
    EXPECT_FALSE(fs::exists(dir / "swollen"));
    const auto overlapping = write_zip(dir / "c.zip", {{"A/mmc-pack.json", ""}, {"A/a", "a"}, {"A/b", "b"}});
    const auto refused = scan_import_zip(overrun(overlapping, "A/"), dir / "overlapping");
    EXPECT_FAILS(refused, ErrorCode::parse, "not a zip file: the entry overlaps another entry | entry=A/mmc-pack.json");
    EXPECT_EQ(refused.error().reason(), "badZip");
    EXPECT_FALSE(fs::exists(dir / "overlapping"));
}

class ImportInstance : public InstallTest {
protected:
    ImportInstance() { write_folder(outside.path(), {{"versions/f/f.json", fabric_version}}); }

    // Scans anew on each call and so sees what was written since the last. To change something
    // between scan and import, a test has to call import_instance itself.
    Result<Imported> run(const ImportRequest& request)
    {
        return import_instance(context, must(scan_import_folder(outside.path())), request);
    }
};

TEST_F(ImportInstance, TakesWorldsSettingsAndTheModsThatFitOrWereApproved)
{
    const auto mod = [&](const std::string& name, const std::string& mc) {
        return write_zip(outside / "mods" / name, {{"fabric.mod.json", R"({"depends":{"minecraft":")" + mc + "\"}}"}});
    };
    const auto known = Sha1::of(test::read(mod("fits.jar", "1.20.1")));
    mod("off.jar.disabled", "1.20.x");
    mod("wrong.jar", "1.8");
    // The byte e9 isn't valid UTF-8 here, so the request and the new instance have U+FFFD in its
    // place. Neither this file nor other.jar is a zip that could tell its game version; the
    // request approves only the first.
    write_folder(outside.path(), {{"mods/caf\xe9.jar", "approved"},
                                  {"mods/other.jar", "not approved"},
                                  {"saves/Mine/level.dat", "world"},
                                  {"options.txt", ""},
                                  {"launcher_accounts.json", ""},
                                  {"resourcepacks/Pack.ZIP", "pack"},
                                  {"resourcepacks/Folder/inner.zip", ""}});
    fs::create_symlink(outside / "launcher_accounts.json", outside / "saves/Mine/link");
    server.serve("POST /mr/version_files", fmt::format(R"({{"{}":{{"id":"v1","project_id":"p1"}}}})", known.str()));
    server.serve("/mr/projects", R"([{"id":"p1","slug":"lamp"}])");

    // The blank name falls back to one made from the label. wrong.jar is approved too but asks for
    // 1.8, and approval doesn't override a stated version that doesn't fit. That leaves 3 mods:
    // the renamed one, fits.jar and the disabled one.
    const auto imported = must(run({"f", {"mods/caf\ufffd.jar", "mods/wrong.jar"}, " "}));
    EXPECT_EQ(std::tie(imported.instance_id, imported.mods, imported.worlds),
              std::tuple("fabric-1-20-1-imported", 3U, 1U));
    const auto game_dir = instances.game_dir(imported.instance_id);
    EXPECT_THAT(test::files_below(game_dir),
                ElementsAre("mods/caf\ufffd.jar", "mods/fits.jar", "mods/off.jar.disabled", "options.txt",
                            "resourcepacks/Folder/inner.zip", "resourcepacks/Pack.ZIP", "saves/Mine/level.dat"));
    // The instance shares this file with the store by a hard link. The source's link count of 1
    // shows that its own jar was copied, so changing it there can't alter the store.
    EXPECT_TRUE(os::same_file(game_dir / "mods/fits.jar", objects.path_of(known)));
    EXPECT_EQ(fs::hard_link_count(outside / "mods/fits.jar"), 1);

    const auto content = must(instances.load(imported.instance_id)).content;
    ASSERT_EQ(content.size(), 4);
    EXPECT_EQ(std::tie(content[1].source, content[1].version_id, content[1].slug),
              std::tuple(ContentSource::modrinth, "v1", "lamp"));
    EXPECT_EQ(std::tie(content[2].file.str(), content[2].enabled), std::tuple("mods/off.jar.disabled", false));
    EXPECT_EQ(content[3].content_type, ContentKind::resource_pack);
}

TEST_F(ImportInstance, TakesTheFilesOfAnUnpackedArchiveWithoutCopyingThem)
{
    // The contents serve as file names further down, so they have to differ. The order matters as
    // well: the first two go into the store, the rest straight into the instance.
    const Files files = {{"mods/a.jar", "mod"},
                         {"shaderpacks/b.zip", "zipped pack"},
                         {"saves/Mine/level.dat", "world"},
                         {"options.txt", "fov:1"},
                         {"shaderpacks/Folder/inner.zip", "pack"}};
    write_folder(outside.path(), files);
    // A second name for each, outside the source, shows where its bytes went.
    const test::TempDir names;
    for (const auto& [file, bytes] : files) {
        fs::create_hard_link(outside / file, names / bytes);
    }

    const auto imported = must(run({.key = "f", .include = {"mods/a.jar"}, .move_files = true}));
    for (const auto* stored : {"mod", "zipped pack"}) {
        EXPECT_TRUE(os::same_file(names / stored, objects.path_of(Sha1::of(stored)))) << stored;
    }
    for (const auto& [file, bytes] : std::span(files).subspan(2)) {
        EXPECT_TRUE(os::same_file(names / bytes, instances.game_dir(imported.instance_id) / file)) << file;
    }
}

TEST_F(ImportInstance, GoesOnWithoutModrinthButLeavesNothingWhenItFails)
{
    server.reply("POST /mr/version_files", {.status = 403});
    test::write(outside / "shaderpacks/a.zip", "");
    const auto imported = must(run({.key = "f", .name = " Mine "}));
    EXPECT_THAT(imported.warnings, ElementsAre("modrinthUnknown"));
    EXPECT_EQ(must(instances.load("mine")).name, "Mine");

    test::write(outside / "shaderpacks/what?.zip", "");
    EXPECT_FAILS(run({.key = "f"}), ErrorCode::unsafe_path);
    EXPECT_EQ(must(instances.load_all()).instances.size(), 1);

    // One whose file went after the scan gives back what it had brought into the store, and only that.
    fs::remove(outside / "shaderpacks/what?.zip");
    // Putting the file name into the id makes the bytes of the three jars differ, and so their
    // hashes.
    const auto mod = [&](const std::string& name) {
        return write_zip(outside / "mods" / name,
                         {{"fabric.mod.json", R"({"id":")" + name + R"(","depends":{"minecraft":"1.20.1"}})"}});
    };
    const auto brought = Sha1::of(test::read(mod("a.jar")));
    const auto found = must(objects.add(mod("b.jar"))).sha1;
    mod("c.jar");
    // Scanned by hand, since run would scan after the removal and not see c.jar at all.
    const auto scan = must(scan_import_folder(outside.path()));
    fs::remove(outside / "mods/c.jar");
    EXPECT_FAILS(import_instance(context, scan, {.key = "f"}), ErrorCode::not_found);
    // a.jar reached the store through the failed import and goes with it; b.jar was there before
    // and stays.
    EXPECT_FALSE(objects.verify(brought).ok());
    EXPECT_TRUE(objects.verify(found).ok());
    EXPECT_EQ(must(instances.load_all()).instances.size(), 1);
}

TEST_F(ImportInstance, KeepsAStoredFileThatItFoundUntilItsInstanceNamesIt)
{
    // With copies, nothing but the import holds the file until the new instance's record is written.
    const test::ScopedEnv no_links("Q7_TEST_NO_HARDLINK", "1");
    const Files mod{{"fabric.mod.json", R"({"depends":{"minecraft":"1.20.1"}})"}};
    const auto found = must(objects.add(write_zip(outside / "mods/a.jar", mod))).sha1;
    // Meanwhile another instance that had it is deleted, and gives it back.
    server.on("POST /mr/version_files", [&, gone = std::vector{found.str()}](const test::HttpRequest&) {
        store::remove_unused_objects(instances, objects, gone);
        return test::HttpReply{.body = "{}"};
    });
    const auto imported = must(run({.key = "f"}));
    EXPECT_THAT(must(instances.load(imported.instance_id)).content,
                ElementsAre(Field(&InstalledContent::sha1, found.str())));
    EXPECT_TRUE(objects.verify(found).ok());
}

} // namespace
} // namespace q7::pack
