#include "app/content/manual_downloads.hpp"
#include "app/content/rows.hpp"
#include "app/content/search/search.hpp"
#include "app/tests/test_app.hpp"
#include "q7-content/curseforge/fingerprint.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-store/instances.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

using namespace content;
using json::Object;
using test::must;
using testing::ElementsAre;
using testing::IsEmpty;

class Content : public TestApp {
protected:
    Content() { must(app.instances().create(fabric_instance())); }

    TaskInfo run(const std::string& command, json::Value args)
    {
        args.set("instance", "pack");
        args.set("title", "title");
        return finished(*must(call(command, args)).u64());
    }

    std::vector<ContentRow> rows() { return must(identify_local_files(app, "pack")); }

    FakeCatalogs server;
    test::TempDir downloads;
    test::ScopedEnv modrinth_url{"Q7_MR_URL", server.url("/mr")};
    test::ScopedEnv gateway_url{"Q7_CF_URL", server.url("/cf")};
    test::ScopedEnv hub_url{"Q7_HUB_URL", server.url("/hub")};
    test::ScopedEnv downloads_dir{"Q7_DOWNLOADS_DIR", downloads.path().native()};
    fs::path game = app.paths().game_dir("pack");
};

TEST(SearchRequest, IsAlsoReadAsAnArrayOfItsValuesInKeyOrder)
{
    const auto req =
        must(json::parse<SearchReq>(R"(["lamp","shader","1.20.1","fabric","downloads",3,20,["modrinth"]])", "req"));
    EXPECT_EQ(req.query, "lamp");
    EXPECT_EQ(req.content_type, ContentKind::shader);
    EXPECT_EQ(req.mc, "1.20.1");
    EXPECT_EQ(req.loader, LoaderKind::fabric);
    EXPECT_EQ(req.sort, "downloads");
    EXPECT_EQ(req.page, 3U);
    EXPECT_EQ(req.limit, 20U);
    EXPECT_THAT(req.sources, ElementsAre("modrinth"));
}

TEST_F(Content, SearchShowsEachProjectOnce)
{
    server.answer("/cf/mods/search", Envelope<std::vector<CfMod>>{{
                                         {.id = 1, .name = "Sodium Extra", .slug = "extra", .download_count = 5},
                                         {.id = 2, .name = "Sodium", .slug = "sodium-cf", .download_count = 1},
                                     }});
    server.answer("/mr/search", MrSearch{.hits = {{.project_id = "own", .title = "Own", .downloads = 9},
                                                  {.project_id = "same-name", .title = "Sodium (Fabric)"},
                                                  {.project_id = "renamed", .title = "Unlike"}},
                                         .total_hits = 30});
    server.answer("/hub/search",
                  HubSearch{.total = 2,
                            .hits = {{.id = "kvn:only", .title = "Sodium", .external = External{.checked = true}},
                                     {.id = "kvn:own", .title = "Own Mod"}}});
    server.answer("/hub/by-external", ByExternal{.curseforge = {{"1", {{.id = "kvn:extra"}}}},
                                                 .modrinth = {{"renamed", {{.id = "kvn:extra"}}}}});
    const auto summary = [&](const char* sort) {
        std::vector<std::string> lines;
        for (const auto& hit : must(search(app, {.query = " sodium ", .sort = sort, .limit = 3})).hits) {
            lines.push_back(json::compact(std::tuple(hit.alt.cf, hit.alt.mr, hit.alt.hub, hit.also, hit.onlykvn)));
        }
        return lines;
    };
    const std::string exact = R"([2,"same-name",null,["modrinth"],null])";
    const std::string own = R"([null,"own","kvn:own",["hubkvn"],null])";
    const std::string only = R"([null,null,"kvn:only",[],"checked"])";
    const std::string extra = R"([1,"renamed","kvn:extra",["modrinth","hubkvn"],null])";
    EXPECT_THAT(summary("misspelt"), ElementsAre(exact, own, only, extra));
    EXPECT_THAT(summary("follows"), ElementsAre(own, extra, exact, only));
}

TEST_F(Content, SearchFailsOnlyWhenEverySourceDoes)
{
    server.reply("/cf/mods/search", {.status = 502});
    server.answer("/mr/search", MrSearch{.hits = {{.project_id = "a"}}, .total_hits = 7});
    const auto page = must(search(app, {.limit = 1}));
    EXPECT_TRUE(page.more && page.cf_off && page.hub_error && page.cf_error && !page.mr_error && !page.cf_total);
    EXPECT_EQ(page.total, 7U);
    EXPECT_EQ(server.count("/hub/*"), 1U);

    EXPECT_TRUE(must(search(app, {.sources = {"curseforge"}})).cf_off);
    EXPECT_EQ(server.count("/cf/*"), 1U);
    server.reply("/mr/search", {.status = 400});
    EXPECT_FAILS(search(app, {}), ErrorCode::http, "/mr/search");
}

TEST_F(Content, AMergedInstallTakesTheFirstSourceThatCanDeliver)
{
    server.modrinth_mod("a", {"b"});
    server.modrinth_mod("b");
    server.modrinth_mod("iris");
    EXPECT_THAT(run("install_merged", Object{{"cf", 1}, {"mr", "a"}, {"hub", "kvn:a"}, {"withIris", true}}).notes,
                ElementsAre("src:modrinth", "deps:1", "warn:irisAdded"));
    EXPECT_EQ(server.count("/hub/project/*"), 0U);

    server.answer("/cf/mods/2", Envelope<CfMod>{{.id = 2, .class_id = 17}});
    EXPECT_EQ(run("install_merged", Object{{"cf", 2}, {"mr", "a"}}).error->reason(), "cfWorld");

    server.answer("/cf/mods/3", Envelope<CfMod>{{.id = 3, .allow_mod_distribution = false}});
    server.hub_mod("c");
    EXPECT_THAT(run("install_merged", Object{{"cf", 3}, {"hub", "kvn:c"}, {"withIris", true}}).notes,
                ElementsAre("src:hubkvn"));
    EXPECT_EQ(server.count("/cf/mods/3/*"), 0U);

    server.reply("/cf/mods/4", {.status = 502});
    EXPECT_THAT(run("install_merged", Object{{"cf", 4}, {"mr", "b"}}).notes,
                ElementsAre("src:modrinth", "warn:cfFallback"));
    EXPECT_EQ(run("install_merged", Object{{"cf", 4}}).error->message, "no source could install this");
}

TEST_F(Content, IrisThatCannotBeInstalledSaysWhy)
{
    server.modrinth_mod("a");
    server.reply("/mr/project/iris/*", {.status = 404});
    const auto notes = run("install_merged", Object{{"mr", "a"}, {"withIris", true}}).notes;
    EXPECT_THAT(notes, ElementsAre("src:modrinth",
                                   "warn:irisFailed?reason=&message=Modrinth%20doesn%27t%20have%20this%20item"));
}

TEST_F(Content, OneFailedUpdateIsANoteBesideTheOthers)
{
    server.cf_mod(1, "a");
    run("install_merged", Object{{"cf", 1}});
    const auto old = server.hub_mod("b");
    run("install_hub", Object{{"id", "kvn:b"}});
    server.cf_mod(1, "a", 2);
    server.answer("/hub/files/lookup", HubVersionsByHash());
    server.answer("/hub/files/updates", HubVersionsByHash{{*old.sha1, {.project_id = "kvn:gone", .name = "b2.jar"}}});

    EXPECT_EQ(must(call("check_updates", Object{{"id", "pack"}})).members().size(), 2U);
    EXPECT_THAT(run("update_content", Object{{"id", "pack"}, {"sha1s", json::Array{"other"}}}).notes,
                ElementsAre("updated:0"));
    EXPECT_THAT(
        run("update_content", Object{{"id", "pack"}}).notes,
        ElementsAre("updated:1",
                    "warn:updateFailed?mod=b2.jar&reason=hubNotFound&message=not%20in%20the%20Korvane%20catalog"));
    EXPECT_THAT(test::files_below(game), ElementsAre("mods/a-cf2.jar", "mods/b-kvn.jar"));
}

TEST_F(Content, ABlockedFileIsAdoptedFromTheDownloadsFolder)
{
    server.cf_mod(1, "a", 1, true);
    EXPECT_THAT(run("install_merged", Object{{"cf", 1}}).notes, ElementsAre("src:curseforge", "cfmanual:1"));
    set_cf_manual_pending(app, "pack", {{.mod_id = 2, .file_name = "Sizeless.jar", .sha1 = net::sha1_hex("sizeless")}});

    test::write(downloads / "a.jar.PART", fabric_jar("a", "1"));
    test::write(downloads / "another name.jar", "sizeless");
    EXPECT_EQ(must(cf_manual_scan(app, "pack")).size(), 2U);

    const auto replaced = must(spawn_cf_manual_watch(app, "pack"));
    const auto watch = must(spawn_cf_manual_watch(app, "pack"));
    EXPECT_THAT(finished(replaced).notes, ElementsAre("cfadopted:0", "cfstopped"));
    fs::rename(downloads / "a.jar.PART", downloads / "a (1).jar");
    fs::rename(downloads / "another name.jar", downloads / "sizeless.JAR");
    EXPECT_THAT(finished(watch).notes, ElementsAre("cfadopted:2"));
    EXPECT_THAT(test::files_below(game), ElementsAre("mods/Sizeless.jar", "mods/a-cf1.jar"));
    EXPECT_THAT(desktop.events("q7-cf-manual").back()["remaining"].items(), IsEmpty());
}

TEST_F(Content, RowsAreIdentifiedOnceTheCatalogsAnswer)
{
    const auto recorded = server.modrinth_mod("a");
    run("install_content", Object{{"project", "a"}});
    const auto on_modrinth = server.modrinth_mod("b");
    test::write(game / "mods/b.jar.disabled", fabric_jar("b", "1"));
    auto on_curseforge = server.cf_mod(1, "c");
    on_curseforge.file_fingerprint = must(cf_fingerprint(test::write(game / "mods/c.jar", "c")));
    const auto own = test::write(game / "mods/d.jar", "d");
    const auto summary = [&] {
        std::vector<std::string> lines;
        for (const auto& row : rows()) {
            lines.push_back(json::compact(std::tuple(row.file_name, row.source, row.title, row.version_number)));
        }
        return lines;
    };
    EXPECT_EQ(summary()[1], R"(["b.jar","local",null,null])");
    EXPECT_EQ(server.count("/cf/*"), 0U);

    server.answer("/mr/projects", std::vector<MrProject>{{.id = "a", .title = "A"}, {.id = "b", .title = "B"}});
    server.answer("/mr/versions", std::vector{recorded});
    server.answer("/mr/version_files", MrVersionsByHash{{*on_modrinth.files[0].hashes.sha1, on_modrinth}});
    server.answer("/cf/fingerprints/432", Envelope<FpResult>{{{{1, on_curseforge}}}});
    const auto identified = ElementsAre(R"(["a-1.jar","modrinth","A","1"])", R"(["b.jar","modrinth","B","1"])",
                                        R"(["c.jar","curseForge","c",null])", R"(["d.jar","local",null,null])");
    EXPECT_THAT(summary(), identified);
    server.forget_requests();
    EXPECT_THAT(summary(), identified);
    EXPECT_EQ(server.count("/mr/version_files"), 0U) << "a file once identified is not asked about again";
    EXPECT_EQ(server.count("/cf/fingerprints/*"), 0U);
    // What the catalogs say of a project is asked anew each time, so that a new title shows and a gap heals.
    server.answer("/mr/projects", std::vector<MrProject>{{.id = "a", .title = "A"}});
    EXPECT_EQ(summary()[1], R"(["b.jar","modrinth",null,"1"])");
    server.answer("/mr/projects", std::vector<MrProject>{{.id = "a", .title = "A2"}, {.id = "b", .title = "B"}});
    EXPECT_EQ(summary()[0], R"(["a-1.jar","modrinth","A2","1"])");
    EXPECT_EQ(summary()[1], R"(["b.jar","modrinth","B","1"])");

    const auto modified = fs::last_write_time(own);
    fs::last_write_time(test::write(own, "e"), modified);
    EXPECT_EQ(rows().back().sha1, net::sha1_hex("d")) << "a file that looks unchanged is not read again";
    fs::last_write_time(own, modified + 1s);
    EXPECT_EQ(rows().back().sha1, net::sha1_hex("e"));
}

TEST_F(Content, ARecordedRowIsNamedWithoutAnyOfItsDisabledSuffixes)
{
    must(app.instances().change("pack", [](Instance& instance) -> Result<void> {
        instance.content.push_back(
            {.file = must(normalize_rel_path("mods/fancy.jar.disabled.disabled")), .enabled = false});
        return {};
    }));
    const auto row = rows().front();
    EXPECT_EQ(std::tie(row.file, row.file_name), std::tuple("mods/fancy.jar.disabled.disabled", "fancy.jar"));
}

TEST_F(Content, TheWatchedInstanceAnnouncesChanges)
{
    EXPECT_FAILS(call("watch_content", Object{{"id", "../pack"}}), ErrorCode::unsafe_path);
    must(call("watch_content", Object{{"id", "pack"}}));
    must(call("unwatch_content", Object{{"id", "another"}}));
    test::write(game / "shaderpacks/new.zip", "zip");
    ASSERT_TRUE(test::eventually([&] { return !desktop.events("q7-content-changed").empty(); }));
    EXPECT_EQ(desktop.events("q7-content-changed")[0].text(), "pack");
}

} // namespace
} // namespace q7::app
