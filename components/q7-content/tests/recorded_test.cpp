// Modrinth's and CurseForge's own answers, as recorded, read through the clients.
#include "q7-content/curseforge/api.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-os/files.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace q7::content {
namespace {

using test::must;

// Each test runs on a fresh fixture, so replies registered by one test never reach another. A test
// first calls serve to bind a recording to the path the client will request, then makes the client
// call and compares the parsed result with values known from that recording.
class Recorded : public testing::Test {
protected:
    /// Serves a recorded answer, its links to the recorder's own host pointed at this one.
    void serve(const std::string& path, const std::string& recording)
    {
        auto body = must(os::read_file(fs::path(Q7_RECORDED_ANSWERS) / recording));
        // One recording can hold many links, so the search starts over after each replacement
        // until no placeholder is left. It ends because the inserted server address does not
        // contain the placeholder itself.
        for (std::size_t at; (at = body.find("{{request.baseUrl}}")) != std::string::npos;) {
            body.replace(at, std::string_view("{{request.baseUrl}}").size(), server.url());
        }
        server.reply(path, {.body = std::move(body)});
    }

    // The order of these two members matters: catalogs is initialised from server, so server has
    // to be declared first. Destruction runs in reverse, so the clients go away before the server
    // they talk to.
    FakeCatalogs server;
    Catalogs catalogs = server.clients();
};

TEST_F(Recorded, ModrinthProjectsAndVersionsAreRead)
{
    // Only the first entry spells out std::tuple. It fixes the element type of the list, and the
    // braced entries after it convert to that type.
    for (const auto& [id, recording, title] : {
             std::tuple("fabric-api", "modrinth/project-fabric-api.json", "Fabric API"),
             {"discordsrv", "modrinth/project-discordsrv.json", "DiscordSRV"},
             {"nucledoom", "modrinth/project-nucledoom.json", "NucleDoom"},
         }) {
        serve(fmt::format("/mr/project/{}", id), recording);
        const auto project = must(modrinth_project(catalogs.modrinth, id));
        EXPECT_EQ(project.title, title);
        EXPECT_EQ(project.slug, id);
        EXPECT_FALSE(project.body.empty());
    }

    // Results are checked by position, and the icon link is expected on this server's own host,
    // the one that serve writes into the recording.
    serve("/mr/projects", "modrinth/projects-bulk.json");
    const auto bulk = must(modrinth_projects(catalogs.modrinth, {"P7dR8mSH", "9s6osm5g"}));
    ASSERT_EQ(bulk.size(), 2U);
    EXPECT_EQ(bulk[1].slug, "cloth-config");
    EXPECT_EQ(*bulk[0].icon_url, server.url("/cdn/data/P7dR8mSH/icon.png"));

    for (const auto& [project, recording, count] : {
             std::tuple("discordsrv", "modrinth/project-discordsrv-versions.json", 12U),
             {"nucledoom", "modrinth/project-nucledoom-versions.json", 2U},
             {"only-beta", "modrinth/project-version-only-beta.json", 1U},
             {"entityculling", "modrinth/versions-entityculling-forge.json", 1U},
         }) {
        serve(fmt::format("/mr/project/{}/version", project), recording);
        const auto versions = must(modrinth_project_versions(catalogs.modrinth, project, {}));
        ASSERT_EQ(versions.size(), count) << project;
        // A failed ASSERT leaves the whole test, so file is not dereferenced when a version has no
        // main file.
        for (const auto& version : versions) {
            const auto* file = version.main_file();
            ASSERT_NE(file, nullptr) << version.id;
            EXPECT_TRUE(file->url.starts_with("https://")) << file->url;
            EXPECT_TRUE(file->hashes.sha1) << version.id;
        }
    }
    // The loop above has already required exactly one version in this recording, so index 0
    // exists.
    serve("/mr/project/only-beta/version", "modrinth/project-version-only-beta.json");
    EXPECT_FALSE(must(modrinth_project_versions(catalogs.modrinth, "only-beta", {}))[0].is_release());
}

TEST_F(Recorded, CurseForgeModsFilesAndSearchesAreRead)
{
    serve("/cf/mods/238222", "curseforge/mod.json");
    const auto mod = must(cf_mod(catalogs.curseforge, 238222));
    EXPECT_EQ(mod.slug, "jei");
    EXPECT_EQ(*mod.links->website_url, "https://www.curseforge.com/minecraft/mc-mods/jei");
    EXPECT_FALSE(mod.latest_files_indexes.empty());

    serve("/cf/mods/238222/files/4434385", "curseforge/file.json");
    const auto file = must(cf_file(catalogs.curseforge, 238222, 4434385));
    EXPECT_EQ(file.file_name, "jei-1.18.2-forge-10.2.1.1003.jar");
    EXPECT_EQ(file.file_length, 1085200U);
    EXPECT_EQ(*file.download_url, server.url("/files/jei-1.18.2-forge-10.2.1.1003.jar"));
    // The file carries a list of hashes; one entry with this value is enough, whatever its
    // position.
    EXPECT_THAT(file.hashes,
                testing::Contains(testing::Field(&CfHash::value, "8e5f67196cb3f51d878442a70039030998e514c5")));

    serve("/cf/mods/search", "curseforge/search.json");
    const auto found = must(cf_search(catalogs.curseforge, {.class_id = 6, .query = "jei", .page_size = 20}));
    // The size must be asserted before hits[0] is read. The total is a separate field of the
    // answer and only has to be above zero.
    ASSERT_EQ(found.hits.size(), 1U);
    EXPECT_EQ(found.hits[0].name, "Just Enough Items (JEI)");
    EXPECT_GT(found.total, 0U);
}

} // namespace
} // namespace q7::content
