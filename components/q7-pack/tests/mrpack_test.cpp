/*
 * Checks the install of Modrinth packs from a local file, and the download of such a file. The
 * tests build an index and overrides, pack them and run install_mrpack, with listed files already
 * in the store so that they needn't be fetched. What they look at afterwards is the instance
 * folder, its record, the saved pack state and the store. Hooks in the context let a test step in
 * while an install runs, to add a file, hold it up or refuse an id.
 */
#include "q7-base/threads.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/json_file.hpp"
#include "q7-pack/modpack/download.hpp"
#include "q7-pack/modpack/mrpack.hpp"
#include "q7-pack/tests/fixture.hpp"
#include "q7-store/unused_objects.hpp"

#include <latch>

namespace q7::pack {
namespace {

// Works on a copy, so one valid index or file entry can serve for many cases.
json::Value with(json::Value object, std::string_view key, json::Value value)
{
    object.set(key, std::move(value));
    return object;
}

// The hashes are worked out from the bytes, so the entry matches an object that the store holds
// for the same bytes. Without such an object the install would have to download it.
json::Value file_of(const std::string& path, std::string_view bytes = "")
{
    return Object{{"path", path},
                  {"hashes", Object{{"sha1", Sha1::of(bytes).str()}, {"sha512", digest_hex(Algorithm::sha512, bytes)}}},
                  {"downloads", Array{"https://127.0.0.1:1/file"}}};
}

// Names two loaders on purpose; the install takes Fabric 0.15.7 and passes over Forge.
json::Value index_of(Array files = {})
{
    return Object{{"formatVersion", 1},
                  {"game", "minecraft"},
                  {"versionId", "2.0"},
                  {"name", "My Pack"},
                  {"files", std::move(files)},
                  {"dependencies", Object{{"forge", "47"}, {"fabric-loader", "0.15.7"}, {"minecraft", "1.20.1"}}}};
}

class MrPackTest : public InstallTest {
protected:
    // Each call writes the same a.mrpack again, so a pack has to be installed before the next one
    // is made.
    fs::path pack(const json::Value& index, Files more = {})
    {
        more.emplace_back(mrpack_index_name, json::compact(index));
        return write_zip(outside / "a.mrpack", more);
    }

    /// A file that needs no download.
    json::Value stored(const std::string& path, std::string_view bytes)
    {
        must(objects.add(test::write(outside / "file", bytes)));
        return file_of(path, bytes);
    }
};

TEST_F(MrPackTest, AFaultyPackIsRefusedBeforeAnythingIsCreated)
{
    using enum ErrorCode;
    const auto file = file_of("mods/a.jar");
    const auto listing = [](const json::Value& one) { return index_of({one}); };
    struct Case {
        json::Value index;
        Files entries;
        ErrorCode code;
        const char* piece;
    };
    // Each case spoils one thing in a pack that is otherwise in order. The summary alone is as
    // long as the limit, so the index around it goes over. One download address without https is
    // enough to refuse the file, even after a good one. Replacing the hashes leaves out sha512. An
    // empty piece checks the code alone.
    for (const auto& [index, entries, code, piece] : std::vector<Case>{
             {with(index_of(), "formatVersion", 2), {}, unsupported, "formatVersion=2"},
             {with(index_of(), "game", "Minecraft"), {}, unsupported, "not for Minecraft"},
             {with(index_of(), "name", nullptr), {}, parse, "source="},
             {with(index_of(), "summary", std::string(max_manifest_bytes, ' ')), {}, size_mismatch, ""},
             {with(index_of(), "dependencies", Object{}), {}, parse, "no dependencies.minecraft"},
             {listing(file_of("../a.jar")), {}, unsafe_path, "pack="},
             {listing(with(file, "downloads", Array{})), {}, parse, "no download URL"},
             {listing(with(file, "downloads", Array{"https://a", "http://b"})), {}, unsupported, "url=http://b"},
             {listing(with(file, "hashes", Object{{"sha1", "0"}})), {}, parse, "has no sha512"},
             {index_of(), {{"overrides/../x", ""}}, unsafe_path, "zip_entry=overrides/../x"},
             {index_of(), {{"\\x", ""}}, unsafe_path, R"(mục zip có đường dẫn độc | path=\\x)"},
         }) {
        EXPECT_FAILS(install_mrpack(context, pack(index, entries)), code, piece);
    }
    EXPECT_FAILS(install_mrpack(context, test::write(outside / "b.mrpack", "text")), parse, "broken mrpack: ");
    EXPECT_FAILS(install_mrpack(context, write_zip(outside / "c.mrpack", {{"x/modrinth.index.json", ""}})), parse,
                 "mrpack has no modrinth.index.json");
    // Overrides that overlap are refused for that before anything is asked for, even before the room that they
    // declare is looked at.
    for (const bool swollen : {false, true}) {
        const auto listed = index_of({stored("mods/a.jar", "jar")});
        const auto overlapping = overrun(pack(listed, small_files("overrides")), "overrides/");
        EXPECT_FAILS(install_mrpack(context, swollen ? swell(overlapping, "overrides/") : overlapping), parse,
                     "broken mrpack: the entry overlaps another entry | entry=overrides/f0 | overlaps=overrides/f1");
    }
    // Holds for all the cases above together: no folder was made and no request was sent.
    EXPECT_FALSE(fs::exists(instances.paths().instances_dir()));
    EXPECT_EQ(server.count(), 0);
}

TEST_F(MrPackTest, AnOverrideReplacesALinkedFileAndLeavesTheStoreIntact)
{
    // config/a.txt comes from three sources: the store, the common overrides and the client's,
    // which win. server.jar is left out as the client doesn't support it, and so is the server's
    // override. The two dots in notes..txt are part of a name, not a step up.
    const auto path = pack(index_of({stored("config/a.txt", "stored"), stored("shaderpacks/s.zip.disabled", "shader"),
                                     with(file_of("mods/server.jar"), "env", Object{{"client", "unsupported"}})}),
                           {{"client-overrides/config/a.txt", "client"},
                            {"overrides/config/a.txt", "common"},
                            {"overrides/notes..txt", ""},
                            {"server-overrides/x", ""}});
    // The pack is looked up by the hash of its own file. No answer is set up for the project,
    // hence the warning about the slug.
    const auto sha1 = Sha1::of(test::read(path)).str();
    server.serve("POST /mr/version_files", R"({")" + sha1 + R"(":{"id":"v1","project_id":"p1"}})");

    const auto installed = must(install_mrpack(context, path));
    EXPECT_THAT(installed.warnings, ElementsAre(testing::StartsWith("can't get the project slug: [NotFound]")));
    EXPECT_THAT(test::files_below(instances.game_dir("my-pack")),
                ElementsAre("config/a.txt", "notes..txt", "shaderpacks/s.zip.disabled"));
    EXPECT_EQ(test::read(instances.game_dir("my-pack") / "config/a.txt"), "client");
    // The listed file was linked from the store, so writing the override through that link would
    // have changed the stored object. It has to be replaced instead.
    EXPECT_TRUE(objects.verify(Sha1::of("stored")).ok());

    const auto instance = must(instances.load("my-pack"));
    EXPECT_EQ(instance.loader, LoaderSpec(LoaderKind::fabric, "0.15.7"));
    EXPECT_EQ(instance.loader_profile_id, "installed");
    EXPECT_EQ(instance.pack, PackOrigin(ProjectRef(ContentSource::modrinth, "p1"), "v1", "My Pack"));
    ASSERT_EQ(instance.content.size(), 2);
    const auto& shader = instance.content[1];
    EXPECT_EQ(std::tie(shader.content_type, shader.from_pack, shader.enabled),
              std::tuple(ContentKind::shader, true, false));

    // The state keeps both hashes of config/a.txt: the one the index listed and the one of the
    // override that took its place.
    const auto state = must(os::read_json_file(instances.instance_dir("my-pack") / "pack-state.json"));
    EXPECT_EQ(state["files"]["config/a.txt"].text(), Sha1::of("stored").str());
    EXPECT_EQ(state["overrides"]["config/a.txt"].text(), Sha1::of("client").str());
    EXPECT_EQ(state["versionId"].text(), "2.0");
}

TEST_F(MrPackTest, AFailedInstallLeavesNoInstanceBehind)
{
    // Overrides that would not fit on the disk are refused before anything is made.
    EXPECT_FAILS(install_mrpack(context, swell(pack(index_of(), small_files("overrides")), "overrides/")),
                 ErrorCode::io, "needed=");
    EXPECT_FALSE(fs::exists(instances.paths().instances_dir()));

    // One that fails once the instance exists takes it away again, unless the player has meanwhile put a file of
    // their own into it; its own part files don't count. The instance that stays names what the pack linked into it,
    // also when a link fails part way, so that deleting it gives that back. A file that was in the store before stays
    // there: another install may have found it too.
    const auto game_dir = instances.game_dir("my-pack");
    const Files packs_world{{"overrides/saves/Pack World/level.dat", ""}};
    struct Case {
        Files overrides;
        std::optional<fs::path> players_file;
        const char* kept_for;
        std::vector<std::string> named;
    };
    // The pack's own world and a part file don't count as the player's, so the first three cases
    // leave nothing. A player's world is told as worlds, a resource pack as files. In the last
    // case Mine.txt turns mods/b.jar into a folder, so linking the jar there fails and only
    // config/a is named. The overrides are changed in the loop, hence the non-const reference.
    for (auto& [overrides, players_file, kept_for, named] : std::vector<Case>{
             {{}, {}, nullptr, {}},
             {packs_world, {}, nullptr, {}},
             {{}, os::part_path_for(game_dir / "config/a"), nullptr, {}},
             {packs_world, game_dir / "saves/Mine/level.dat", "worlds", {"config/a", "mods/b.jar"}},
             {packs_world, game_dir / "resourcepacks/Mine.zip", "files", {"config/a", "mods/b.jar"}},
             {{}, game_dir / "mods/b.jar/Mine.txt", "files", {"config/a"}},
         }) {
        // Writes the player's file when the content stage is reported, when the instance exists
        // but its install isn't done.
        context.progress = ProgressReporter(1, [file = players_file](const Progress& progress) {
            const auto* stage = std::get_if<StageProgress>(&progress);
            if (file && stage && stage->stage == LaunchStage::content) {
                test::write(*file, "");
            }
        });
        // Makes the install fail late: config/a is a listed file, and this override needs a folder
        // of that name.
        overrides.emplace_back("overrides/config/a/b", "");
        const auto listed = index_of({stored("config/a", "stored"), stored("mods/b.jar", "jar")});
        const auto failed = install_mrpack(context, pack(listed, overrides));
        EXPECT_FAILS(failed, ErrorCode::io,
                     kept_for ? fmt::format("kept=my-pack | keptFor={}", kept_for) : std::string("config/a"));
        EXPECT_TRUE(objects.verify(Sha1::of("stored")).ok());
        EXPECT_EQ(test::files_below(instances.paths().instances_dir()).empty(), !kept_for);
        if (kept_for) {
            EXPECT_TRUE(fs::exists(*players_file));
            const auto content = must(instances.load("my-pack")).content;
            std::vector<std::string> files;
            std::ranges::transform(content, std::back_inserter(files), [](const auto& one) { return one.file.str(); });
            EXPECT_EQ(files, named);
            // Deleting it, once no install holds what it found in the store.
            context.claims = std::make_shared<store::ObjectClaims>(objects);
            must(instances.remove("my-pack"));
            store::remove_unused_objects(instances, objects, store::content_gone(content, {}));
            EXPECT_FALSE(objects.verify(Sha1::of("stored")).ok());
        }
        // Frees the id my-pack, which each round expects to get.
        fs::remove_all(instances.instance_dir("my-pack"));
    }
}

TEST_F(MrPackTest, InstallsAtOnceGetIdsOfTheirOwnAndAvoidALeftoverFolder)
{
    const auto path = pack(index_of());
    test::write(instances.game_dir("my-pack") / "mods/left.jar", "");
    // Each install waits here until the other has its id as well, so the two ids are chosen while
    // neither install is done. It needs both to run at the same time; one after the other, the
    // first would wait forever.
    std::latch both_have_ids(2);
    context.install_game = [&](Instance&) -> Result<void> {
        both_have_ids.arrive_and_wait();
        return {};
    };
    std::array<std::string, 2> ids;
    parallel_for(2, 2, [&](std::size_t index) { ids[index] = must(install_mrpack(context, path)).instance_id; });
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_THAT(ids, testing::Each(testing::StartsWith("my-pack-")));
}

TEST_F(MrPackTest, AnIdStillHeldByADeleteIsPassedOverButAnUpdateOrAMoveStopsTheInstall)
{
    const auto path = pack(index_of());
    struct Case {
        const char* refused;
        std::optional<std::string> id;
    };
    // busy makes the install try the next id, my-pack-2. The other two refusals come back to the
    // caller as they are, though a next id would have been free.
    for (const auto& [refused, id] : std::vector<Case>{{"busy", "my-pack-2"}, {"busyUpdate", {}}, {"dataMoving", {}}}) {
        // The first id alone: a deleted instance's name is free at once, its id held until its folder is gone.
        context.hold_instance = [&](const std::string& held) -> Result<void> {
            if (held == "my-pack") {
                return ErrorInfo::refusal(refused, "refused");
            }
            return {};
        };
        const auto installed = install_mrpack(context, path);
        if (id) {
            EXPECT_EQ(must(installed).instance_id, *id);
            must(instances.remove(*id));
        } else {
            EXPECT_FAILS(installed, ErrorCode::other, fmt::format("reason={}", refused));
        }
        EXPECT_FALSE(fs::exists(instances.paths().instances_dir() / "my-pack")) << refused;
    }
}

TEST_F(MrPackTest, TheNewestReleaseIsDownloadedUnlessAVersionIsNamed)
{
    // The file's bytes are the name of its type, so reading the download tells which version was
    // taken.
    const auto version = [&](const char* type) {
        server.serve(std::string("/files/") + type, type);
        const Object file{{"url", server.url("/files/") + type},
                          {"filename", "a.mrpack"},
                          {"hashes", Object{{"sha1", Sha1::of(type).str()}}}};
        return json::Value(Object{{"id", type}, {"project_id", "p"}, {"version_type", type}, {"files", Array{file}}});
    };
    // The beta stands first, so taking the first entry of the list would give the wrong file.
    server.serve("/mr/project/p/version", json::compact(json::Value(Array{version("beta"), version("release")})));
    server.serve("/mr/version/beta", json::compact(version("beta")));
    server.serve("/mr/project/none/version", "[]");

    EXPECT_EQ(test::read(must(download_modrinth_pack(context, "p", {}, outside.path()))), "release");
    EXPECT_EQ(test::read(must(download_modrinth_pack(context, "p", "beta", outside.path()))), "beta");
    EXPECT_FAILS(download_modrinth_pack(context, "none", {}, outside.path()), ErrorCode::not_found, "has no versions");
}

} // namespace
} // namespace q7::pack
