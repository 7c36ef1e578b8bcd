/*
 * Takes one modpack in three forms, a Modrinth archive, a CurseForge archive and a launcher's
 * instance folder, and checks that each reader gets the same name, game version and loader out of
 * it. The constants hold the text of the pack's own files. The test writes them into a temporary
 * folder under the names the readers look for, calls the reader for that form and compares the
 * result field by field. A change to a constant therefore has to be matched by the expected values
 * in the test body.
 */
#include "q7-pack/import/scan.hpp"
#include "q7-pack/modpack/cf_manifest.hpp"
#include "q7-pack/modpack/mrpack.hpp"
#include "q7-pack/tests/fixture.hpp"

namespace q7::pack {
namespace {

// One published pack as each of its three forms describes it, cut down to two of its files: a game version of the
// newer kind without "1.", a "+" that the URL escapes, keys that nothing reads, and an instance without a game folder.

const std::string modrinth_index = R"({
    "formatVersion": 1,
    "game": "minecraft",
    "versionId": "14.0.0-beta.6",
    "name": "Fabulously Optimized",
    "files": [
        {
            "path": "mods/BetterGrassify-1.8.7+fabric.26.2.jar",
            "hashes": {
                "sha1": "0f4a890d07402280686a518579fa9fa02309e315",
                "sha512": "7b70e796cea2ee57a6022108092517b6aa39d5a19b8da1de26685ae53b8fbb4717cd91ee1d232c54efa8e210ebe9b760d3dab79bf9a5fdb5ae75d97b461a1fab"
            },
            "env": {"client": "required", "server": "required"},
            "downloads": [
                "https://cdn.modrinth.com/data/m5T5xmUy/versions/r4yqxYQl/BetterGrassify-1.8.7%2Bfabric.26.2.jar"
            ],
            "fileSize": 88858
        },
        {
            "path": "mods/ConfigManager-fabric-26.1_26.2-1.1.3.jar",
            "hashes": {
                "sha1": "ce2d31f3cb6815fe83c742326430af8dd9f6a479",
                "sha512": "bfa70defff2530780f0f0aa0de1845dc256d9cab244123e4847a6b24db1f812c47585ed1ddc80b2de91671aada421027b72d44e8b748e2a70ae405af54d94de0"
            },
            "env": {"client": "required", "server": "required"},
            "downloads": [
                "https://cdn.modrinth.com/data/jlNms3Jp/versions/W4C08wBC/ConfigManager-fabric-26.1_26.2-1.1.3.jar"
            ],
            "fileSize": 88871
        }
    ],
    "dependencies": {"fabric-loader": "0.19.3", "minecraft": "26.2"}
})";

// Here the loader's kind and version share one text, `fabric-0.19.3`, which the reader has to
// split. The files are bare pairs of numbers without path, hash or URL, so the test can compare
// ids alone.
const std::string curseforge_manifest = R"({
  "minecraft": {"version": "26.2", "modLoaders": [{"id": "fabric-0.19.3", "primary": true}]},
  "manifestType": "minecraftModpack",
  "manifestVersion": 1,
  "name": "Fabulously Optimized",
  "version": "14.0.0-beta.6",
  "author": "robotkoer",
  "overrides": "overrides",
  "files": [
    {"projectID": 1026394, "fileID": 8262610, "required": true, "isLocked": false},
    {"projectID": 1367508, "fileID": 8362829, "required": true, "isLocked": false}
  ],
  "image": "https://media.forgecdn.net/avatars/286/772/637305737753885398.png"
})";

// The game version and the loader are found among the components by `uid`: `net.minecraft` gives
// 26.2 and `net.fabricmc.fabric-loader` gives 0.19.3. The other two entries also carry versions,
// 3.4.1 and 26.2, and must not be taken for the loader's.
const std::string mmc_pack = R"({
    "components": [
        {"cachedName": "Minecraft", "cachedRequires": [{"suggests": "3.4.1", "uid": "org.lwjgl3"}],
         "cachedVersion": "26.2", "important": true, "uid": "net.minecraft", "version": "26.2"},
        {"cachedName": "LWJGL 3", "cachedVersion": "3.4.1", "cachedVolatile": true, "dependencyOnly": true,
         "uid": "org.lwjgl3", "version": "3.4.1"},
        {"cachedName": "Intermediary Mappings", "cachedRequires": [{"equals": "26.2", "uid": "net.minecraft"}],
         "cachedVersion": "26.2", "cachedVolatile": true, "dependencyOnly": true,
         "uid": "net.fabricmc.intermediary", "version": "26.2"},
        {"cachedName": "Fabric Loader", "cachedRequires": [{"uid": "net.fabricmc.intermediary"}],
         "cachedVersion": "0.19.3", "uid": "net.fabricmc.fabric-loader", "version": "0.19.3"}
    ],
    "formatVersion": 1
})";

// The pack's name is not in the component list, so the label has to come from the `name` line,
// which holds name and version in one text.
const std::string instance_cfg = "InstanceType=OneSix\n"
                                 "iconKey=pack\n"
                                 "name=Fabulously Optimized 14.0.0-beta.6\n"
                                 "notes=This MultiMC installation method is deprecated, please install new versions "
                                 "through Add Instance -> Modrinth -> Fabulously Optimized.\n";

TEST(RealPack, IsReadInEachOfItsForms)
{
    // Declared first, so it is destroyed last, after everything that was read from below it.
    const test::TempDir dir;
    // The one loader value that all three forms must yield, although they spell it as a dependency
    // key, as a joined id and as a component.
    const LoaderSpec fabric{LoaderKind::fabric, "0.19.3"};

    const auto mrpack = must(read_mrpack(write_zip(dir / "fo.mrpack", {{"modrinth.index.json", modrinth_index}})));
    const auto& index = mrpack.index;
    // `std::tie` makes a tuple of references, so four fields are compared in one check without
    // being copied.
    EXPECT_EQ(std::tie(index.name, index.version_id, index.mc, index.loader),
              std::tuple("Fabulously Optimized", "14.0.0-beta.6", "26.2", fabric));
    // An `ASSERT` and not an `EXPECT`: with a wrong count the test ends here instead of indexing
    // past the end below.
    ASSERT_EQ(index.files.size(), 2);
    const auto& file = index.files[0].request;
    // The path keeps its plain "+" while the URL keeps "%2B": neither is converted into the
    // other's spelling.
    EXPECT_EQ(file.path.str(), "mods/BetterGrassify-1.8.7+fabric.26.2.jar");
    EXPECT_THAT(file.urls, ElementsAre(testing::EndsWith("/BetterGrassify-1.8.7%2Bfabric.26.2.jar")));
    EXPECT_EQ(file.size, 88858);
    // The entry's `env` says `required` for the client, which must not set the flag.
    EXPECT_FALSE(index.files[0].client_unsupported);

    const auto cf = must(read_cf_manifest(write_zip(dir / "fo.zip", {{"manifest.json", curseforge_manifest}})));
    const auto& manifest = cf.manifest;
    EXPECT_EQ(std::tie(manifest.name, manifest.version, manifest.mc, manifest.loader, manifest.overrides.str()),
              std::tuple("Fabulously Optimized", "14.0.0-beta.6", "26.2", fabric, "overrides"));
    ASSERT_EQ(manifest.files.size(), 2);
    // Looks at the second entry, so a reader that repeats or reorders entries is noticed too.
    EXPECT_EQ(std::tie(manifest.files[1].project_id, manifest.files[1].file_id, manifest.files[1].required),
              std::tuple(1367508U, 8362829U, true));

    // Just the two description files are written, with no `.minecraft` beside them.
    const auto instance = write_folder(dir / "instance", {{"mmc-pack.json", mmc_pack}, {"instance.cfg", instance_cfg}});
    const auto scan = must(scan_import_folder(instance));
    ASSERT_EQ(scan.choices.size(), 1);
    const auto& choice = scan.choices[0];
    EXPECT_EQ(std::tie(scan.kind, choice.label, choice.mc, choice.loader),
              std::tuple(SourceKind::prism, "Fabulously Optimized 14.0.0-beta.6", "26.2", fabric));
    // The folder does not exist, yet the scan is expected to name the default place for it.
    EXPECT_EQ(choice.game_dir, instance / ".minecraft");
    // The `notes` line of `instance.cfg` is expected not to turn up in the choice's notes.
    EXPECT_TRUE(choice.notes.empty());
}

} // namespace
} // namespace q7::pack
