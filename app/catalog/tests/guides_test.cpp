/*
 * Checks the lookup of items by mod and the choice of wallpapers against a local fake of the Hub.
 * Lookup tests put jars into an instance, call the search or the instance lookup, and compare the
 * requests sent and the groups returned. Wallpaper tests feed entries with pictures of various
 * sizes and hosts to the rules that choose one, name its cache file and pick one for the day.
 * Several tests count requests to show that bad or unneeded questions never reach the Hub.
 */
#include "app/catalog/guides.hpp"
#include "app/catalog/wallpapers.hpp"
#include "app/core/settings.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/text.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-store/instances.hpp"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace q7::app {
namespace {

using namespace content;
using test::must;
using testing::ElementsAre;
using testing::IsEmpty;

const auto cdn = "https://" + endpoints::maker_cdn_domain() + "/";

// A mod with a single section, so count is also its total, which decides its place when mods are
// sorted.
LookupMod mod_with(std::uint64_t count, std::string name = "")
{
    return {.mod_name = std::move(name), .sections = {{.kind = "item", .label = "Items", .count = count}}};
}

class Guides : public TestApp {
protected:
    Guides() { must(app.instances().create(fabric_instance())); }

    // The jar must declare the id in its contents, because the instance lookup asks by the ids of
    // the mods.
    void add_jar(const std::string& modid)
    {
        test::write(app.paths().game_dir("pack") / "mods" / (modid + ".jar"), fabric_jar(modid));
    }

    std::string search_target(const std::optional<std::string>& modid, const std::string& q,
                              const std::optional<std::string>& kind = std::nullopt,
                              std::optional<std::uint32_t> page = std::nullopt)
    {
        // Clears earlier requests, so the target returned can only come from this search.
        server.forget_requests();
        must(lookup_search(app, modid, q, kind, page));
        return server.requests().back().target;
    }

    FakeCatalogs server;
    test::ScopedEnv hub_url{"Q7_HUB_URL", server.url("/hub")};
};

TEST_F(Guides, SearchAsksForWhatItMay)
{
    server.answer("/hub/lookup/search", LookupSearch{});
    // A mod id is trimmed and put in lower case, and an empty one counts as none. The kinds
    // "Block" and one of 31 letters are left out of the request without an error. Pages are held
    // between 1 and 500, so 0 is sent as 1 and 9999 as 500.
    const struct {
        std::optional<std::string> modid;
        std::string q;
        std::optional<std::string> kind;
        std::optional<std::uint32_t> page;
        std::string target;
    } cases[] = {
        {"Sodium ", "", std::nullopt, std::nullopt, "/hub/lookup/search?modid=sodium&q=&page=1&limit=20"},
        {std::nullopt, "  stone ", "Block", 0, "/hub/lookup/search?q=stone&page=1&limit=20"},
        {std::nullopt, "stone", std::string(31, 'a'), 9999, "/hub/lookup/search?q=stone&page=500&limit=20"},
        {"", "a b", "ore_block", 2, "/hub/lookup/search?q=a%20b&kind=ore_block&page=2&limit=20"},
    };
    for (const auto& [modid, q, kind, page, target] : cases) {
        EXPECT_EQ(search_target(modid, q, kind, page), target);
    }
    // Unlike a bad kind, a bad mod id is an error: dropping it would widen the search to all mods.
    EXPECT_EQ(lookup_search(app, "a b", "stone", {}, {}).error().message, "bad modid");
    EXPECT_EQ(lookup_search(app, std::nullopt, "   ", {}, {}).error().message, "modid or query required");
}

TEST_F(Guides, SearchKeepsFiftyHitsWithATitle)
{
    LookupSearch found{.total = 60};
    for (int index = 0; index < 60; ++index) {
        // The title of hit 1 is a right-to-left mark and a space, which is not empty as a string
        // but shows nothing.
        found.hits.push_back({.id = "kvn:" + std::to_string(index), .title = index == 1 ? "\u200f " : "Stone"});
    }
    server.answer("/hub/lookup/search", found);
    // The list is cut to 50 before the blank title is dropped, which leaves 49. In the other order
    // a later hit would fill the gap and give 50.
    EXPECT_EQ(must(lookup_search(app, std::nullopt, "stone", {}, {})).hits.size(), 49U);
}

TEST_F(Guides, ItemIsAskedOnlyForAWellFormedId)
{
    // The id becomes part of the request path, so one that climbs with ".." is refused before
    // anything is sent.
    EXPECT_EQ(lookup_item(app, "../x").error().reason(), "badHubId");
    EXPECT_EQ(server.count(), 0U);
    server.answer("/hub/lookup/item/kvn:items/stone",
                  json::Value(json::Object{{"id", "kvn:items/stone"}, {"title", "Stone"}, {"image", cdn + "s.png"}}));
    const auto item = must(lookup_item(app, "kvn:items/stone"));
    EXPECT_EQ(item.entry.title + " " + item.image, "Stone " + cdn + "s.png");
}

TEST_F(Guides, InstanceAsksAboutEveryModAHundredAtATime)
{
    for (int index = 0; index < 150; ++index) {
        // Three digits keep the order of the names equal to the order of the numbers, which the
        // expected requests rely on.
        add_jar(fmt::format("a{:03}", index));
    }
    server.on("/hub/lookup", [](const test::HttpRequest& request) {
        LookupByModid answer;
        for (const auto id : text::split(request.query.at("modid"), ",")) {
            // One mod gets a larger count than the rest, so that its move to the front shows the
            // sorting.
            answer.results.emplace(std::string(id), mod_with(id == "a007" ? 90 : 1, std::string(id)));
        }
        return test::HttpReply{.body = json::compact(answer)};
    });

    const auto lookup = must(lookup_instance(app, "pack"));
    // The 150 mods and "minecraft" make 151 ids: 100 in the first request and 51 in the second,
    // with the game itself last.
    EXPECT_THAT(server.requests("/hub/lookup"),
                ElementsAre(testing::Field(&test::HttpRequest::target, testing::HasSubstr("modid=a000,a001")),
                            testing::Field(&test::HttpRequest::target, testing::EndsWith("a149,minecraft"))));
    EXPECT_EQ(lookup.mods.size(), 150U);
    EXPECT_EQ(lookup.mods.front().modid, "a007");
    EXPECT_EQ(lookup.mods.front().files, std::vector<std::string>{"mods/a007.jar"});
    // The answer for "minecraft" is kept apart as vanilla, so it is not among the 150 mods.
    EXPECT_TRUE(lookup.vanilla);
    EXPECT_EQ(lookup.mods_total, 150U);
    EXPECT_THAT(lookup.without, IsEmpty());

    // The second lookup of the same instance must be answered from what the first one learned,
    // without a request.
    server.forget_requests();
    must(lookup_instance(app, "pack"));
    EXPECT_EQ(server.count(), 0U);
}

TEST(LookupGroups, JarsOfOneModGoTogetherAndTheRestAreNamedOnce)
{
    // The entry "empty" was found but has nothing to show, so its jar belongs to the rest. "wiki"
    // has no items either, but its link is enough to keep it.
    const std::map<std::string, LookupMod> results{
        {"jei", mod_with(3, "JEI")},
        {"big", mod_with(9)},
        {"empty", {}},
        {"wiki", {.wiki = WikiRef{.url = "https://x"}}},
        {"minecraft", mod_with(100)},
    };
    // The two jei jars meet in one group although one writes the id in capitals and the other has
    // it as its second id.
    const std::vector<ModFile> jars{
        {.file = "mods/jei-1.jar", .mod_ids = {"JEI"}},
        {.file = "mods/big.jar", .mod_ids = {"big"}, .name = "Big Mod"},
        {.file = "mods/jei-2.jar", .mod_ids = {"other", "jei"}},
        {.file = "mods/empty.jar", .mod_ids = {"empty"}, .name = "Zed"},
        {.file = "mods/vanilla.jar", .mod_ids = {"minecraft"}},
        {.file = "mods/wiki.jar", .mod_ids = {"wiki"}},
        {.file = "mods/sub/b.jar", .name = "zed"},
        {.file = "mods/c.jar", .name = "Zed"},
    };
    const auto grouped = group_lookup_mods(jars, results);
    std::vector<std::pair<std::string, std::string>> mods;
    mods.reserve(grouped.mods.size());
    for (const auto& mod : grouped.mods) {
        mods.emplace_back(mod.modid, mod.name);
    }
    // Mods are sorted by count: 9, 3, then 0. The name comes from the lookup if it has one, as for
    // "JEI", else from the jar, as for "Big Mod", else it is the id.
    EXPECT_THAT(mods, ElementsAre(std::pair("big", "Big Mod"), std::pair("jei", "JEI"), std::pair("wiki", "wiki")));
    EXPECT_THAT(grouped.mods[1].files, ElementsAre("mods/jei-1.jar", "mods/jei-2.jar"));
    // A jar without a name goes by its file name. The order ignores letter case, or "Zed" would
    // come before "vanilla.jar", and equal names keep the order of the jars. Different jars of the
    // same name each keep their line.
    EXPECT_THAT(grouped.without, ElementsAre("vanilla.jar", "Zed", "zed", "Zed"));
}

TEST(Wallpapers, OnlyALargeLandscapeOnTheMakersHostIsTaken)
{
    // The width is a JSON value and not a number, so that one case can give it as text.
    const auto item = [](json::Value width, std::uint32_t height, std::string url) {
        json::Object image{{"url", std::move(url)}, {"width", std::move(width)}, {"height", std::uint64_t{height}}};
        return HubItem{.id = "wallpapers:a", .data = json::Object{{"image_hd", std::move(image)}}};
    };
    // Each refused case breaks one rule: too narrow at 1279, square, wider than the given limit
    // (twice), width as text, foreign host, no height. The limit is the caller's, so the picture
    // of 8000 fails against 3840.
    const struct {
        HubItem item;
        std::uint32_t widest;
        bool taken;
    } cases[] = {
        {item(std::uint64_t{1920}, 1080, cdn + "a.jpg"), 3840, true},
        {item(std::uint64_t{1279}, 720, cdn + "a.jpg"), 8000, false},
        {item(std::uint64_t{1920}, 1920, cdn + "a.jpg"), 8000, false},
        {item(std::uint64_t{9000}, 4000, cdn + "a.jpg"), 8000, false},
        {item(std::uint64_t{8000}, 4000, cdn + "a.jpg"), 3840, false},
        {item("1920", 1080, cdn + "a.jpg"), 8000, false},
        {item(std::uint64_t{1920}, 1080, "https://evil.org/a.jpg"), 8000, false},
        {item(std::uint64_t{1920}, 0, cdn + "a.jpg"), 8000, false},
    };
    for (const auto& [entry, widest, taken] : cases) {
        EXPECT_EQ(pick_wallpaper_image(entry, widest).has_value(), taken) << json::compact(entry.data);
    }
}

TEST(Wallpapers, CacheNameIsSafeToServe)
{
    EXPECT_EQ(wallpaper_cache_name("wallpapers:sunset-01"), "sunset-01.jpg");
    // The prefix is removed even when it is doubled, so it leaves no trace in the file name.
    EXPECT_EQ(wallpaper_cache_name("wallpapers:wallpapers:Big Sky"), "big-sky.jpg");
    // Each character outside letters and digits becomes one hyphen; é and the slash give two,
    // although é takes two bytes in UTF-8. The 100 characters in the next case do not include the
    // ending.
    EXPECT_EQ(wallpaper_cache_name("wallpapers:é/x_1"), "--x-1.jpg");
    EXPECT_EQ(wallpaper_cache_name("wallpapers:" + std::string(150, 'a')), std::string(100, 'a') + ".jpg");
}

TEST(Wallpapers, TheDailyChoiceMovesOnEachDay)
{
    // This is 20833 days and 8 hours after the epoch in UTC, so a minute more stays within the day
    // and 24 hours more reach the next. The remainder takes the index from 6 back to 0.
    const auto noon = from_unix_seconds(1'800'000'000);
    EXPECT_EQ(daily_index(noon, 7), daily_index(noon + 1min, 7));
    EXPECT_EQ(daily_index(noon + 24h, 7), (daily_index(noon, 7) + 1) % 7);
}

TEST_F(Guides, WallpapersAreListedWithAUsablePicture)
{
    const auto wallpaper = [](std::string id, std::uint64_t width) {
        json::Object image{{"url", cdn + id + ".jpg"}, {"width", width}, {"height", std::uint64_t{1080}}};
        return HubItem{.id = "wallpapers:" + id, .title = id, .data = json::Object{{"image_hd", std::move(image)}}};
    };
    server.answer("/hub/search", HubSearch{.hits = {wallpaper("hills", 1920), wallpaper("tiny", 800)}});
    // Page 99 is lowered to 50 in the request, and the picture 800 wide is dropped from the
    // answer.
    const auto cards = must(bg_list(app, 99));
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards[0].id, "wallpapers:hills");
    EXPECT_EQ(server.requests().back().target, "/hub/search?sub=wallpapers&sort=popular&page=50&limit=24");

    // Forgets the list request, so the count of 0 below covers only the two calls to bg_current.
    server.forget_requests();
    EXPECT_EQ(must(bg_current(app)), std::nullopt);
    // The lambda needs its return type written out, since none can be deduced from the empty
    // braces. They report success, so the change is kept. The mode is now set with no wallpaper
    // chosen, which is no error but gives no background.
    must(app.settings().change([](Settings& settings) -> Result<void> {
        settings.bg_mode = BgMode::pick;
        return {};
    }));
    EXPECT_EQ(must(bg_current(app)), std::nullopt);
    EXPECT_EQ(server.count(), 0U);

    // A chosen wallpaper whose picture is too small is an error, unlike in the list, where such an
    // entry is left out silently.
    server.answer("/hub/project/wallpapers:tiny", wallpaper("tiny", 800));
    must(app.settings().change([](Settings& settings) -> Result<void> {
        settings.bg_id = "wallpapers:tiny";
        return {};
    }));
    EXPECT_EQ(bg_current(app).error().reason(), "hubNoFile");
}

} // namespace
} // namespace q7::app
