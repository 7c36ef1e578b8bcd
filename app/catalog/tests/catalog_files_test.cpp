/*
 * Runs the commands that put schematics and models from the catalog into an instance, with a local
 * fake server in place of the Hub and Modrinth. A test publishes an entry with one file, then
 * calls either the plan command, whose answer names the folder and the missing mods, or the
 * command that starts a job. The job gets the bytes through a ticket and writes them below the
 * game folder. The fake knows a file by its MD5, so the entry, the ticket and the download path
 * must share one digest.
 */
#include "app/catalog/models.hpp"
#include "app/catalog/schematics.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/text.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

using namespace content;
using test::must;

class CatalogFiles : public TestApp {
protected:
    CatalogFiles()
    {
        // The instance must exist before a command names it; the tests pass its id, "pack".
        must(app.instances().create(fabric_instance()));
        // The ticket repeats the digest it was asked for, so its URL leads to the bytes that
        // entry() has put under that digest.
        server.on("POST /hub/dl-ticket", [this](const test::HttpRequest& request) {
            const std::string md5(*must(json::parse_tree(request.body))["file"].text());
            return test::HttpReply{.body = json::compact(Ticket{.url = server.url("/files/" + md5), .md5 = md5})};
        });
        server.reply("/hub/resolve", {.status = 404});
    }

    fs::path game() const { return app.paths().game_dir("pack"); }

    /// The entry "kvn:<name>", whose one file holds `bytes`.
    HubFile entry(const std::string& name, std::string_view action, json::Value data, const std::string& file_name,
                  const std::string& bytes)
    {
        // The digest is taken from the bytes, so two contents under the same file name still get
        // separate download paths.
        const HubFile file{.md5 = digest_hex(Algorithm::md5, bytes), .name = file_name, .size = bytes.size()};
        server.answer(
            "/hub/project/kvn:" + name,
            HubProject{{.id = "kvn:" + name, .title = name, .action = std::string(action), .data = data}, {file}});
        server.serve("/files/" + file.md5, bytes);
        return file;
    }

    // The server must stay declared before the two variables, because their values are built from
    // its address. Members are destroyed in reverse order, so it also outlives them.
    FakeCatalogs server;
    test::ScopedEnv hub_url{"Q7_HUB_URL", server.url("/hub")};
    test::ScopedEnv modrinth_url{"Q7_MR_URL", server.url("/mr")};
};

// The format is decisive for a .litematic file, which goes to "schematics" even when only
// worldedit is needed. A .schem file goes there only if litematica is needed and worldedit is not;
// with both or neither it goes to WorldEdit's folder. The ending is matched in any letter case.
TEST(SchematicFolder, FollowsTheFormatAndTheModThatReadsIt)
{
    const struct {
        std::string_view file;
        std::vector<std::string> needs;
        std::string_view folder;
    } cases[] = {
        {"castle.schem", {"litematica"}, "schematics"},
        {"castle.schem", {"worldedit", "litematica"}, "config/worldedit/schematics"},
        {"castle.schem", {}, "config/worldedit/schematics"},
        {"Castle.SCHEMATIC", {}, "config/worldedit/schematics"},
        {"castle.litematic", {"worldedit"}, "schematics"},
    };
    for (const auto& [file, needs, folder] : cases) {
        EXPECT_EQ(schematic_folder(file, needs), folder) << file;
    }
}

TEST_F(CatalogFiles, ASchematicKeepsThePlayersFileOfTheSameName)
{
    entry("castle", "schematic.drop", json::Object{{"needs", json::Array{"worldedit"}}}, "castle.schem", "tool's");
    test::write(game() / "config/worldedit/schematics/castle.schem", "mine");
    // An empty search result makes the install of worldedit fail, which must leave a warning in
    // the notes and not fail the job.
    server.reply("/mr/search", {.body = R"({"hits":[]})"});

    const auto job = finished(
        must(
            call("schematic_drop",
                 json::Object{{"id", "kvn:castle"}, {"instance", "pack"}, {"installNeeds", true}, {"title", "Castle"}}))
            .u64()
            .value());
    ASSERT_EQ(job.state, TaskState::done) << (job.error ? job.error->to_string() : "");
    EXPECT_EQ(test::read(game() / "config/worldedit/schematics/castle.schem"), "mine");
    EXPECT_EQ(test::read(game() / "config/worldedit/schematics/castle (2).schem"), "tool's");
    // Stops the test here if a note is missing, since the lines below index the list. The order is
    // part of the check: first the file written, then the renaming, then the mod that failed.
    ASSERT_EQ(job.notes.size(), 3U);
    EXPECT_EQ(job.notes[0], "file:config/worldedit/schematics/castle (2).schem");
    // The values in a note are percent-encoded, parentheses included, so "castle (2).schem"
    // becomes "castle%20%282%29.schem".
    EXPECT_EQ(job.notes[1], "warn:schematicKept?file=castle.schem&other=castle%20%282%29.schem");
    EXPECT_EQ(job.notes[2], "warn:installFailed?mod=worldedit&reason=not%20found%20on%20Korvane%20or%20Modrinth");
}

TEST_F(CatalogFiles, ASchematicIsNotTakenForWhatCannotBeRead)
{
    entry("castle", "schematic.drop", json::Object{}, "castle.schem", "tool's");
    // Writing a file below castle.schem makes that name a folder, so it is occupied by something
    // that has no contents to compare. The schematic must then take the next free name.
    test::write(game() / "config/worldedit/schematics/castle.schem/inside", "a folder of that name");

    const auto job = finished(
        must(call("schematic_drop",
                  json::Object{
                      {"id", "kvn:castle"}, {"instance", "pack"}, {"installNeeds", false}, {"title", "Castle"}}))
            .u64()
            .value());
    ASSERT_EQ(job.state, TaskState::done) << (job.error ? job.error->to_string() : "");
    EXPECT_EQ(job.notes.front(), "file:config/worldedit/schematics/castle (2).schem");
    EXPECT_EQ(test::read(game() / "config/worldedit/schematics/castle (2).schem"), "tool's");
}

TEST_F(CatalogFiles, ASchematicPlanNamesTheMissingMods)
{
    entry("castle", "schematic.drop", json::Object{{"needs", json::Array{"WorldEdit", "litematica"}}}, "castle.schem",
          "x");
    test::write(game() / "mods/worldedit-7.jar", "jar");
    const auto plan = must(call("schematic_plan", json::Object{{"id", "kvn:castle"}, {"instance", "pack"}}));
    // The folder goes by the names as the entry writes them; the mods are found in any letter case.
    EXPECT_EQ(plan["folder"].text(), "schematics");
    // The jar's name, worldedit-7.jar, is enough to count WorldEdit as present, although the file
    // is no real archive. That leaves litematica as the only missing mod.
    EXPECT_EQ(plan["missing"].items().size(), 1U);
    EXPECT_EQ(plan["missing"][0].text(), "litematica");
    EXPECT_EQ(plan["canInstallNeeds"].boolean(), true);
}

TEST_F(CatalogFiles, AModelPlanOffersItsFilesAndMissingMods)
{
    // The needs mix a number with texts. The number must not come out as a mod, so "ysm" is the
    // first one missing.
    const json::Object data{{"target", "config/models"},
                            {"needs", json::Array{1, "ysm", "fabric-api", "b", "c", "d"}},
                            {"reload_hint", std::string(300, 'r') + "\n"}};
    entry("model", "model.install", data, "Model.YSM", "model");
    const auto plan = must(call("model_plan", json::Object{{"id", "kvn:model"}, {"instance", "pack"}}));
    EXPECT_EQ(plan["target"].text(), "config/models");
    EXPECT_EQ(plan["files"].items().size(), 1U);
    EXPECT_EQ(plan["missing"].items().size(), 4U);
    EXPECT_EQ(plan["missing"][0]["modid"].text(), "ysm");
    // Only the line break is checked, so this holds whether the long hint is cut or cleaned.
    EXPECT_FALSE(plan["reloadHint"].text()->contains('\n'));

    // The first case has a good folder and fails by its action alone. The other two have the right
    // action and fail by the folder: one climbs out of the game folder, one is empty.
    for (const auto& [action, target, error] :
         {std::tuple{"content.install", "config/models", "can't be installed with one click"},
          std::tuple{"model.install", "../models", "bad model folder"},
          std::tuple{"model.install", "", "bad model folder"}}) {
        entry("other", action, json::Object{{"target", target}}, "m.ysm", "m");
        // One side must be a string_view: comparing two plain character pointers would compare
        // addresses, not text.
        EXPECT_TRUE(test::failed(
            call("model_plan", json::Object{{"id", "kvn:other"}, {"instance", "pack"}}),
            action == std::string_view("content.install") ? ErrorCode::unsupported : ErrorCode::unsafe_path, error));
    }
}

TEST_F(CatalogFiles, AModelIsDownloadedIntoItsFolderBesideAFileOfTheSameName)
{
    const auto file =
        entry("model", "model.install", json::Object{{"target", "config/models"}, {"reload_hint", "Press F3+T"}},
              "Model.YSM", "model");
    // An MD5 in hex has 32 digits, so 33 must be refused when the command is called, before there
    // is a job to wait for.
    EXPECT_TRUE(test::failed(
        call(
            "model_install",
            json::Object{{"instance", "pack"}, {"id", "kvn:model"}, {"md5", std::string(33, 'a')}, {"title", "Model"}}),
        ErrorCode::other, "bad file id"));
    // Passes the digest in upper case, so each install also shows that the letter case of the id
    // does not matter.
    const auto install = [&] {
        auto job = finished(must(call("model_install", json::Object{{"instance", "pack"},
                                                                    {"id", "kvn:model"},
                                                                    {"md5", text::to_upper(file.md5)},
                                                                    {"title", "Model"}}))
                                .u64()
                                .value());
        // This is EXPECT and not ASSERT because a fatal assertion returns without a value, which a
        // lambda that returns the notes can't do.
        EXPECT_EQ(job.state, TaskState::done) << (job.error ? job.error->to_string() : "");
        return job.notes;
    };
    EXPECT_EQ(install(), (Notes{"model:config/models/Model.YSM", "modelhint:Press F3+T"}));
    EXPECT_EQ(test::read(game() / "config/models/Model.YSM"), "model");

    // Replaces the contents of the file just installed, so the second install meets a file that
    // differs from its own and has to use "Model (2).YSM".
    test::write(game() / "config/models/Model.YSM", "the player's own");
    EXPECT_EQ(install().front(), "model:config/models/Model (2).YSM");
    EXPECT_EQ(test::read(game() / "config/models/Model.YSM"), "the player's own");
    EXPECT_EQ(test::read(game() / "config/models/Model (2).YSM"), "model");
}

} // namespace
} // namespace q7::app
