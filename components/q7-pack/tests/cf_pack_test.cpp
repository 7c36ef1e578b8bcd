/*
 * Tests CurseForge packs from the manifest to the installed instance, against a local HTTP server
 * that plays the catalogs. The first tests parse manifests alone; the others build a pack,
 * register file records and downloads with the server, and then install or download. File records
 * carry the hash of the file's name, which is also its served content, so a test makes a download
 * fail its check by serving other bytes on the same route. The failure tests also look at what is
 * left on disk.
 */
#include "q7-pack/modpack/cf_manifest.hpp"
#include "q7-pack/modpack/download.hpp"
#include "q7-pack/tests/fixture.hpp"

#include <fmt/core.h>

namespace q7::pack {
namespace {

// Both arguments are raw JSON: loaders goes inside the array, and members is added beside
// "minecraft". The blanks around the version are there to be trimmed.
std::string manifest_of(const std::string& loaders, const std::string& members = R"("files":[])")
{
    return R"({"minecraft":{"version":" 1.20.1 ","modLoaders":[)" + loaders + "]}," + members + "}";
}

TEST(CfManifest, TakesThePrimaryLoaderAndFillsInDefaults)
{
    // The primary loader comes second and in capitals, so neither its place in the list nor its
    // case may matter. The name is left out, and the overrides folder has a blank and slashes to
    // lose.
    const auto manifest = must(parse_cf_manifest(
        manifest_of(R"({"id":"fabric-0.15.7"},{"id":"FORGE-47.2.0","primary":true})", R"("overrides":" /a/b/")")));
    EXPECT_EQ(manifest.loader, LoaderSpec(LoaderKind::forge, "47.2.0"));
    EXPECT_EQ(std::tie(manifest.name, manifest.mc, manifest.overrides.str()),
              std::tuple("CurseForge pack", "1.20.1", "a/b"));
    // A loader entry that is a number is passed over, which leaves the default loader instead of
    // an error.
    EXPECT_EQ(must(parse_cf_manifest(manifest_of("7"))).loader, LoaderSpec());
}

TEST(CfManifest, RefusesWhatIsDamagedOrUnsafe)
{
    using enum ErrorCode;
    // The entries are sound one by one, so the list can be refused for its length alone.
    const Array many(2001, Object{{"projectID", 1}, {"fileID", 1}});
    const test::TempDir dir;
    for (const auto& [manifest, code, piece] : std::vector<std::tuple<std::string, ErrorCode, const char*>>{
             {"{", parse, "not valid JSON"},
             {std::string(max_manifest_bytes + 1, ' '), parse, "too large"},
             {R"({"minecraft":{"version":"../1"}})", parse, "mc=../1"},
             {manifest_of(R"({"id":"liteloader-1.0"})"), unsupported, "loader=liteloader-1.0 | reason=cfLoader"},
             {manifest_of(R"({"id":"forge-../1"})"), unsupported, "cfLoader"},
             {manifest_of("", R"("files":[{"projectID":1.0,"fileID":1}])"), parse, "no projectID"},
             {manifest_of("", R"("files":[{"projectID":1,"fileID":4294967296}])"), parse, "no fileID"},
             {manifest_of("", R"("files":)" + json::compact(json::Value(many))), parse, "count=2001"},
             {manifest_of(""), unsafe_path, "zip entry has an unsafe path"},
         }) {
        // Each archive also holds an entry that climbs out of the overrides folder. The damaged
        // manifests are still reported by their own errors; the last row has a sound manifest, so
        // there the path is what fails.
        const auto zip = write_zip(dir / "a.zip", {{"manifest.json", manifest}, {"overrides/../x", ""}});
        EXPECT_FAILS(read_cf_manifest(zip), code, piece);
    }
}

// Gives the tests their server answers: file registers a download and returns the record that
// describes it, answer puts such records behind a catalog route, and pack writes an archive that
// lists files by the same numbers.
class CfPackTest : public InstallTest {
protected:
    /// Its bytes are its name, and the gateway serves them.
    json::Value file(std::uint32_t id, const std::string& name, const Object& more = {})
    {
        server.serve(fmt::format("/cf/dl/{}", id), name);
        // The same number serves as file and mod id, so the answers about files and about mods can
        // be matched by it.
        json::Value record = Object{{"id", id},
                                    {"modId", id},
                                    {"fileName", name},
                                    {"isAvailable", true},
                                    {"hashes", Array{Object{{"algo", 1}, {"value", Sha1::of(name).str()}}}}};
        for (const auto& [key, value] : more) {
            record.set(key, value);
        }
        return record;
    }

    void answer(const std::string& route, const json::Value& data)
    {
        server.serve(route, json::compact(json::Value(Object{{"data", data}})));
    }

    fs::path pack()
    {
        // File 9 is marked as not required, and file 3 is listed twice. The install test expects
        // the first to be left out and the second to be reported once.
        Array files{Object{{"projectID", 9}, {"fileID", 9}, {"required", false}}};
        for (const auto id : {1, 2, 3, 4, 5, 3}) {
            files.emplace_back(Object{{"projectID", id}, {"fileID", id}});
        }
        const auto manifest = manifest_of("", R"("name":"Pack","files":)" + json::compact(json::Value(files)));
        return write_zip(outside / "a.zip", {{"manifest.json", manifest}, {"overrides/options.txt", ""}});
    }
};

// Each listed file takes another way: 1 is downloaded, 2 is blocked but found on Modrinth, 3 is
// blocked and left to the player, 4 is gone, and 5 is missing from the answer.
TEST_F(CfPackTest, InstallsWhatCanBeHadAndTellsOfTheRest)
{
    const Object blocked{{"blocked", true}};
    // Record 1 names mod 9 as a dependency and file 9 can be downloaded, yet optional.jar must not
    // appear among the installed files.
    answer("POST /cf/mods/files",
           Array{file(1, "plain.jar", {{"dependencies", Array{Object{{"modId", 9}, {"relationType", 3}}}}}),
                 file(2, "twin.zip", blocked), file(3, "manual.jar", blocked), file(4, "gone.jar", {{"fileStatus", 7}}),
                 file(9, "optional.jar")});
    // Mod 4 has a name for its warning. Mod 5 has no entry, so its warning falls back to the
    // number.
    answer("POST /cf/mods", Array{Object{{"id", 2}, {"classId", 12}}, Object{{"id", 4}, {"name", "Gone"}}});
    server.serve("/twin", "twin.zip");
    // Modrinth is asked by hash: the answer is keyed by the SHA-1 of twin.zip and leads to a copy
    // with the same bytes. The copy is called t.zip there, but the installed file keeps the name
    // from the pack.
    server.serve("POST /mr/version_files",
                 fmt::format(R"({{"{0}":{{"id":"v","project_id":"p","files":[{{"url":"{1}","filename":"t.zip",
                                "hashes":{{"sha1":"{0}"}}}}]}}}})",
                             Sha1::of("twin.zip").str(), server.url("/twin")));

    // The name given here wins over "Pack" from the manifest and leads to the id "mine". The
    // manifest's name is kept as the pack's origin.
    const auto installed = must(install_cf_pack_contents(context, pack(), "Mine"));
    EXPECT_THAT(test::files_below(instances.game_dir("mine")),
                ElementsAre("mods/plain.jar", "options.txt", "resourcepacks/twin.zip"));
    EXPECT_THAT(installed.origins, ElementsAre(ContentSource::curse_forge, ContentSource::modrinth));
    EXPECT_THAT(installed.manual, ElementsAre(testing::Field(&content::CfManualFile::file_name, "manual.jar")));
    EXPECT_THAT(installed.warnings, ElementsAre("cfGone?mod=Gone&file=4", "cfGone?mod=5&file=5"));
    const auto instance = must(instances.load("mine"));
    EXPECT_EQ(instance.pack, PackOrigin{.name = "Pack"});
    EXPECT_TRUE(instance.content.at(0).from_pack);
}

TEST_F(CfPackTest, NothingIsCreatedWhileCurseForgeIsAway)
{
    // Every CurseForge route fails, so the install has to stop before it makes even the folder
    // that holds the instances.
    server.reply("/cf/*", {.status = 503});
    EXPECT_FALSE(install_cf_pack_contents(context, pack()));
    EXPECT_FALSE(fs::exists(instances.paths().instances_dir()));
}

TEST_F(CfPackTest, AFailedInstallLeavesNoInstanceBehind)
{
    // Each call writes b.zip anew, with the manifest after the overrides. The overrides thus come
    // first in the archive, and the overlap made below runs from one of them into the next.
    const auto with_overrides = [&](Files files, const char* listed = "[]") {
        files.emplace_back("manifest.json", manifest_of("", fmt::format(R"("name":"Pack","files":{})", listed)));
        return write_zip(outside / "b.zip", files);
    };
    // 20,000 files that each declare 4,294,967,280 bytes come to about 78 TiB, so the check for
    // free space has to refuse the pack before anything is unpacked.
    EXPECT_FAILS(install_cf_pack_contents(context, swell(with_overrides(small_files("overrides")), "overrides/")),
                 ErrorCode::io, "needed=");
    // Overrides that overlap are refused when the pack is read, before CurseForge is asked.
    const auto overlapping =
        with_overrides({{"overrides/a", "a"}, {"overrides/b", "b"}}, R"([{"projectID":1,"fileID":1}])");
    const auto refused = install_cf_pack_contents(context, overrun(overlapping, "overrides/"));
    EXPECT_FAILS(refused, ErrorCode::parse,
                 "not a zip file: the entry overlaps another entry | entry=overrides/a | overlaps=overrides/b");
    EXPECT_EQ(refused.error().reason(), "badZip");
    EXPECT_FALSE(fs::exists(instances.paths().instances_dir()));
    // The count covers both refusals above. The second pack lists a file, so CurseForge would have
    // been asked had the archive been accepted.
    EXPECT_EQ(server.count(), 0);

    // Of the files that it stored, it gives back those that it brought, but keeps the instance when the player has
    // meanwhile put a file of their own into it. A file that was in the store before stays there.
    const auto found = must(objects.add(test::write(outside / "found.jar", "found.jar"))).sha1;
    const auto plain = Sha1::of("plain.jar");
    // Building the records also registers the good downloads. The routes for files 1 and 2 are
    // therefore replaced after this line, not before.
    answer("POST /cf/mods/files", Array{file(1, "plain.jar"), file(2, "damaged.jar"), file(3, "found.jar")});
    answer("POST /cf/mods", Array{Object{{"id", 1}}, Object{{"id", 2}}, Object{{"id", 3}}});
    // Once the good file is in, so that it is sure to arrive before the failure. The server's thread looks at the file
    // itself rather than through the store, which is gone once the test ends.
    server.on("/cf/dl/2", [stored = objects.path_of(plain)](const test::HttpRequest&) {
        test::eventually([&] { return fs::exists(stored); });
        return test::HttpReply{.body = "other bytes"};
    });
    // "a" cannot be both a file and the folder of "a/b", so unpacking fails after the listed files
    // have arrived.
    const Files clash{{"overrides/a", ""}, {"overrides/a/b", ""}};
    const auto game_dir = instances.game_dir("pack");
    struct Case {
        Files overrides;
        const char* listed;
        std::optional<fs::path> players_file;
        ErrorCode code;
        const char* piece;
    };
    // The first case leaves nothing behind, the second keeps the instance for a file of the
    // player, and the third keeps it for a world. The third fails at a download, before anything
    // is linked.
    for (const auto& [overrides, listed, players_file, code, piece] : std::vector<Case>{
             {clash, R"([{"projectID":1,"fileID":1},{"projectID":3,"fileID":3}])", {}, ErrorCode::io, ""},
             {clash, R"([{"projectID":1,"fileID":1}])", game_dir / "resourcepacks/Mine.zip", ErrorCode::io,
              "kept=pack | keptFor=files"},
             {{},
              R"([{"projectID":1,"fileID":1},{"projectID":2,"fileID":2}])",
              game_dir / "saves/Mine/level.dat",
              ErrorCode::hash_mismatch,
              "kept=pack | keptFor=worlds"},
         }) {
        // The player's file is written while the first download is being answered, which puts it
        // into the instance in the middle of the install. The route is set again for each case
        // with that case's file.
        server.on("/cf/dl/1", [file = players_file](const test::HttpRequest&) {
            if (file) {
                test::write(*file, "");
            }
            return test::HttpReply{.body = "plain.jar"};
        });
        EXPECT_FAILS(install_cf_pack_contents(context, with_overrides(overrides, listed)), code, piece);
        // found.jar was stored before the installs, so it has to survive the clean-up in every
        // case, also in the first, which lists it.
        EXPECT_TRUE(objects.verify(found).ok());
        const bool kept = players_file.has_value();
        EXPECT_EQ(test::files_below(instances.paths().instances_dir()).empty(), !kept);
        // Only the instance that got as far as linking it keeps it.
        const bool linked = kept && code == ErrorCode::io;
        // plain.jar stays in the store only in the second case, where the kept instance links it.
        // In the other two it has to be given back.
        EXPECT_EQ(objects.verify(plain).ok(), linked);
        if (kept) {
            EXPECT_TRUE(fs::exists(*players_file));
        }
        // The cases share the instance name and the store. The folder goes first, so that its link
        // to plain.jar is gone when the object is removed; a leftover would count as stored before
        // in the next case. In the cases that gave it back there is nothing to remove, so the
        // result is ignored.
        fs::remove_all(instances.instance_dir("pack"));
        std::ignore = objects.remove_unlinked(plain);
    }
}

TEST_F(CfPackTest, TheNewestClientReleaseIsDownloadedAndChecked)
{
    const Object release{{"releaseType", 1}};
    // Without a file id the choice has to fall on release.zip: beta.zip has another release type,
    // and Server.zip is older and no client pack.
    answer("/cf/mods/7/files", Array{file(1, "Server.zip", release), file(2, "beta.zip", {{"releaseType", 2}}),
                                     file(3, "release.zip", release)});
    // A file asked for by its id has a route of its own. Being blocked, it has to fail with the
    // page where the player can get it.
    answer("/cf/mods/7/files/4", file(4, "blocked.zip", {{"blocked", true}}));

    EXPECT_EQ(test::read(must(download_cf_pack(context, 7, {}, outside.path()))), "release.zip");
    EXPECT_FAILS(download_cf_pack(context, 7, 4, outside.path()), ErrorCode::unsupported,
                 "page=https://www.curseforge.com/minecraft/modpacks/download/4 | reason=cfBlocked");
    // The record still has the hash of "release.zip", so the bytes served from here on no longer
    // match it.
    server.serve("/cf/dl/3", "damaged.zip");
    EXPECT_FAILS(download_cf_pack(context, 7, {}, outside.path()), ErrorCode::hash_mismatch, "failed the hash check");
}

} // namespace
} // namespace q7::pack
