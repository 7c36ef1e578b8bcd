/*
 * Checks how the app asks the Hub for lists, entries and images, and what it makes of the answers.
 * The fixture points the app at a local fake server and adds a Quilt instance; tests set a reply,
 * call a catalog function, then look at the result or at the request that the fake recorded.
 * Cards, server addresses and data texts are tested on items built in place, without a request.
 * The last test goes on from an entry to the server lists of the instances.
 */
#include "app/catalog/hub_pages.hpp"
#include "app/catalog/play_entries.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/time.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-store/instances.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

using namespace content;
using test::must;
using testing::ElementsAre;

// Both variables are built from the server's address, so server has to stay declared before them.
class Catalog : public TestApp {
protected:
    Catalog()
    {
        // Starts from the Fabric instance and changes its loader, since the file tests below need
        // an instance that can also take Fabric mods. The id must change along with the name, as
        // the tests look it up by "quilt".
        auto quilt = fabric_instance();
        quilt.id = quilt.name = "quilt";
        quilt.loader.loader = LoaderKind::quilt;
        must(app.instances().create(quilt));
    }

    /// The query string of the one list request, after sending `req`.
    std::string list_query(ListReq req, std::uint64_t total = 0, std::size_t hits = 1)
    {
        // Only the servers list is answered here, so req.kind has to be "servers".
        HubSearch page{.total = total};
        page.hits.resize(hits, HubItem{.id = "kvn:a", .title = "A"});
        server.answer("/hub/servers", page);
        // The page is kept in the fixture because the return value is already taken by the request
        // target.
        last_page = must(hub_list(app, req));
        return server.requests().back().target;
    }

    FakeCatalogs server;
    test::ScopedEnv hub_url{"Q7_HUB_URL", server.url("/hub")};
    test::ScopedEnv modrinth_url{"Q7_MR_URL", server.url("/mr")};
    HubPage last_page;
};

TEST_F(Catalog, ListAsksForWhatTheCatalogUnderstands)
{
    const std::string long_query(200, 'q');
    // Pages count from 0 in the app and from 1 at the Hub, so page 2 is sent as 3. A limit of 0 is
    // raised to 1 and one of 500 lowered to 50, and a query of 200 letters is cut to 120. A blank
    // query, the edition "Java" and the sort "newest" are left out of the request, while "bedrock"
    // and "title" are sent.
    const struct {
        ListReq req;
        std::string target;
    } cases[] = {
        {{.kind = "servers", .page = 0, .limit = 0}, "/hub/servers?page=1&limit=1"},
        {{.kind = "servers", .page = 2, .limit = 500}, "/hub/servers?page=3&limit=50"},
        {{.kind = "servers", .query = "  ", .limit = 5, .edition = "Java", .sort = "newest", .mc = "1.20.1"},
         "/hub/servers?mc=1.20.1&page=1&limit=5"},
        {{.kind = "servers", .query = long_query, .limit = 5, .edition = "bedrock", .sort = "title"},
         "/hub/servers?q=" + std::string(120, 'q') + "&edition=bedrock&sort=title&page=1&limit=5"},
    };
    for (const auto& [req, target] : cases) {
        EXPECT_EQ(list_query(req), target);
    }
}

TEST(ListRequest, IsAlsoReadAsAnArrayOfItsValuesInKeyOrder)
{
    // The places stand for kind, query, page, limit, edition, sort and mc. The null has to be
    // there: it leaves the edition unset and keeps the two values after it in their places.
    const auto req = must(json::parse<ListReq>(R"(["skins","cape",2,10,null,"newest","1.20.1"])", "req"));
    EXPECT_EQ(req.kind, "skins");
    EXPECT_EQ(req.query, "cape");
    EXPECT_EQ(req.page, 2U);
    EXPECT_EQ(req.limit, 10U);
    EXPECT_EQ(req.edition, std::nullopt);
    EXPECT_EQ(req.sort, "newest");
    EXPECT_EQ(req.mc, "1.20.1");
}

TEST_F(Catalog, ListSaysWhetherMoreFollows)
{
    // In the last case the total of 100 lies far beyond this page, yet an empty page ends the
    // list, so a caller that loads page after page comes to a stop.
    const struct {
        std::uint64_t total;
        std::size_t hits;
        bool more;
    } cases[] = {{40, 20, true}, {39, 20, false}, {100, 0, false}};
    for (const auto& [total, hits, more] : cases) {
        list_query({.kind = "servers", .page = 1, .limit = 20}, total, hits);
        EXPECT_EQ(last_page.more, more) << total << " " << hits;
        // The page comes back in the app's own count from 0, not as the 2 that the Hub was asked
        // for.
        EXPECT_EQ(last_page.page, 1U);
    }
}

TEST_F(Catalog, UnknownListIsRefusedWithoutAsking)
{
    // Kinds are compared with their letter case, so "Servers" is unknown although "servers" is a
    // list.
    const auto refused = hub_list(app, {.kind = "Servers", .limit = 5});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "unknown Hub list");
    EXPECT_EQ(refused.error().detail("kind"), "Servers");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Catalog, CardShowsOnlySafeLinksAndTheShortTitle)
{
    // The source link is https and is dropped all the same, so the scheme alone does not make a
    // link acceptable. A dropped link becomes an empty string. An infinite number has no form in
    // JSON, so pop must end up unset.
    const auto card = hub_item_view({.id = "www:a",
                                     .title = "Sodium (Fabric) - by someone",
                                     .source_url = "https://elsewhere.example/a",
                                     .thumb = "http://cdn.example/a.png",
                                     .pop = std::numeric_limits<double>::infinity()});
    EXPECT_EQ(card.title, "Sodium");
    EXPECT_EQ(card.full_title, "Sodium (Fabric) - by someone");
    EXPECT_EQ(card.source_url, "");
    EXPECT_EQ(card.thumb, "");
    EXPECT_EQ(card.pop, std::nullopt);
}

TEST_F(Catalog, HomeNamesItsSourceAndFillsMissingLists)
{
    // The reply is written as raw JSON so that the other lists are truly absent from it, not
    // present and empty.
    server.reply("/hub/feed/home", {.body = R"({"featured": [{"id": "www:a", "sub": "www", "type": "mod",
        "title": "A", "url": "https://korvane.invalid/a"}], "generated": "2026-01-01T00:00:00Z"})"});
    const auto home_view = must(hub_home(app));
    EXPECT_EQ(home_view.source, "feed/home");
    ASSERT_EQ(home_view.featured.size(), 1U);
    EXPECT_TRUE(home_view.seeds.empty());
    // The request for the home feed must not carry the device header.
    EXPECT_FALSE(server.requests().back().headers.contains("x-q7-device"));
}

TEST_F(Catalog, ProjectSaysWhichFilesFitTheInstance)
{
    HubProject project{.item = {.id = "www:m", .type = "mod", .title = "M"}};
    // For the Quilt instance, file a fits because Quilt takes Fabric files, and b because it names
    // no loader. File c fails by its loader, and d because "1.20" is not taken to cover 1.20.1.
    project.files = {
        {.md5 = "a", .name = "fabric.jar", .sha1 = "aa", .install = true, .mc = {"1.20.1"}, .loaders = {"fabric"}},
        {.md5 = "b", .name = "any.jar", .sha1 = "bb", .mc = {"1.20.1"}},
        {.md5 = "c", .name = "forge.jar", .sha1 = "cc", .install = true, .mc = {"1.20.1"}, .loaders = {"forge"}},
        {.md5 = "d", .name = "near.jar", .sha1 = "dd", .install = true, .mc = {"1.20"}},
    };
    server.answer("/hub/project/www:m", project);
    const auto fits = [](const HubProjectView& view) {
        std::vector<bool> fit;
        // The pointer to the member serves as the function here, as range algorithms call it
        // through std::invoke.
        std::ranges::transform(view.files, std::back_inserter(fit), &HubFileView::fits);
        return fit;
    };

    const auto on_quilt = must(hub_project(app, "www:m", "quilt"));
    EXPECT_THAT(fits(on_quilt), ElementsAre(true, true, false, false));
    // Without this stop, the next two lines would read through an empty pick.
    ASSERT_TRUE(on_quilt.pick);
    EXPECT_EQ(on_quilt.pick->md5, "a");
    EXPECT_EQ(on_quilt.pick->trust, PickTrust::jar);

    // No instance and an unknown one are treated alike: the page still loads, but no file fits and
    // none is picked.
    for (const auto& none : {std::optional<std::string>(), std::optional<std::string>("gone")}) {
        const auto alone = must(hub_project(app, "www:m", none));
        EXPECT_THAT(fits(alone), ElementsAre(false, false, false, false));
        EXPECT_EQ(alone.pick, std::nullopt);
    }
    // A plan is stricter than the page: without its instance it is an error and not an empty
    // answer.
    EXPECT_FALSE(hub_plan(app, "www:m", "gone"));
    EXPECT_EQ(must(hub_plan(app, "www:m", "quilt"))->md5, "a");
}

TEST_F(Catalog, PackFilesFitByGameVersionButAPackIsNotPicked)
{
    // The file is marked for Forge and the instance runs Quilt, so it fits only because the loader
    // of a pack is not compared. It can be installed and fits, and still a pack gets no pick.
    server.answer(
        "/hub/project/www:p",
        HubProject{
            .item = {.id = "www:p", .type = "modpack", .title = "P"},
            .files = {
                {.md5 = "a", .name = "p.zip", .sha1 = "aa", .install = true, .mc = {"1.20.1"}, .loaders = {"forge"}}}});
    const auto view = must(hub_project(app, "www:p", "quilt"));
    EXPECT_TRUE(view.files.at(0).fits);
    EXPECT_EQ(view.pick, std::nullopt);
}

TEST_F(Catalog, ImageStopsAtTheCap)
{
    const auto url = [&](const std::string& path) { return server.url(path); };
    // The cap itself is allowed; only a body beyond it is refused.
    server.reply("/exact", {.body = std::string(hub_image_cap, 'x')});
    // Half of it arrives and the rest never does: reading on would wait for the time-out.
    server.reply("/big", {.body = std::string(4 * hub_image_cap, 'x'), .delivery = test::HttpReply::Delivery::stalled});
    const net::HttpClient http;

    EXPECT_EQ(must(download_image(http, url("/exact"), hub_image_cap)).size(), hub_image_cap);
    // Half of four caps is two caps, so the limit is passed within the bytes that do arrive. The
    // time shows that the download ended there and did not wait for the rest.
    const auto start = Clock::now();
    const auto big = download_image(http, url("/big"), hub_image_cap);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().reason(), "tooBig");
    EXPECT_LT(Clock::now() - start, 4s);

    // The same URL has just worked with download_image, so the refusal comes from the check of the
    // address that fetch_hub_image adds.
    const auto foreign = fetch_hub_image(http, url("/exact"), hub_image_cap);
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().code, ErrorCode::unsupported);
}

TEST(ServerEntry, AddressComesFromTheEntrysData)
{
    // Turns a success and a failure into one string each, so that a single table can hold both.
    const auto address = [](const std::string& data) -> std::string {
        HubItem item{.data = must(json::parse_tree(data))};
        const auto found = server_address(item);
        return found ? found->address + " " + found->edition : found.error().message;
    };
    const std::string refused = "server entry has no valid address";
    // A port counts only as a number: the text "25566" is ignored and the address goes without
    // one. A number outside the range of ports, such as 0 or 70000, refuses the whole entry. So
    // does a host of 254 letters, as a host name can have 253 at most. Without an edition the
    // entry is taken as java.
    const struct {
        std::string data;
        std::string expected;
    } cases[] = {
        {R"({"host": "play.example"})", "play.example java"},
        {R"({"host": "play.example", "port": 25566, "edition": "bedrock"})", "play.example:25566 bedrock"},
        {R"({"host": "play.example", "port": "25566"})", "play.example java"},
        {R"({"host": "play.example", "port": 0})", refused},
        {R"({"host": "play.example", "port": 70000})", refused},
        {R"({"host": "play example"})", refused},
        {R"({"host": ""})", refused},
        {R"({"host": ")" + std::string(254, 'a') + R"("})", refused},
    };
    for (const auto& [data, expected] : cases) {
        EXPECT_EQ(address(data), expected) << data;
    }
}

TEST(ServerEntry, DataTextTakesTextsAndIntegersOnly)
{
    // Each kind of value has its own key, and "f" is left out to show that a missing key gives the
    // same empty result as a value of the wrong kind.
    const HubItem item{.data = must(json::parse_tree(R"({"a": "123", "b": 123, "c": -5, "d": 1.5, "e": true})"))};
    EXPECT_EQ(hub_data_text(item, "a"), "123");
    EXPECT_EQ(hub_data_text(item, "b"), "123");
    EXPECT_EQ(hub_data_text(item, "c"), "-5");
    EXPECT_EQ(hub_data_text(item, "d"), std::nullopt);
    EXPECT_EQ(hub_data_text(item, "e"), std::nullopt);
    EXPECT_EQ(hub_data_text(item, "f"), std::nullopt);
}

TEST_F(Catalog, ServerFromTheCatalogJoinsAListThatInstancesShare)
{
    // Both instances use the shared server list, while the fixture's "quilt" does not.
    for (const auto* name : {"a", "b"}) {
        must(app.instances().create({.name = name, .mc = "1.20.1", .shared = {.servers = true}}));
    }
    HubProject town{.item = {.id = "www:town", .type = "server", .title = "Blocky Town", .action = "server.join"}};
    town.item.data = must(json::parse_tree(R"({"host": "play.blocky.example", "port": 25570})"));
    server.answer("/hub/project/www:town", town);

    // Joining a second time must not add a second row, which the size of 1 below confirms.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(must(hub_server_join(app, "www:town", "a", false)), std::nullopt);
    }
    // The rows are held in the loop's own variable because items() refers into them; calling it on
    // the temporary directly could leave the loop with a dead object.
    for (const auto rows = must(call("my_servers")); const auto& row : rows.items()) {
        if (row["id"].text() != "quilt") {
            // Instance b was never joined and still shows the server, because it reads the same
            // list as a.
            ASSERT_EQ(row["servers"].items().size(), 1) << *row["id"].text();
            EXPECT_EQ(row["servers"][0]["ip"].text(), "play.blocky.example:25570");
        }
    }
}

} // namespace
} // namespace q7::app
