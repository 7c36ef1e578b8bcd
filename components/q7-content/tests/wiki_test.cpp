/*
 * Checks `find_wiki_links` against a local fake of the catalog server, from the requests it sends
 * to the links it returns per mod file. Each test first scripts the replies of `/hub/wiki` and,
 * where the fallback matters, `/hub/search`, then calls `find` and compares both the links and the
 * recorded queries. The fixture gives each test a fresh server and a cache file in a temporary
 * home. A second `find` within one test therefore reads what the first one stored, and the request
 * log has to be cleared between the two for the counts to mean anything.
 */
#include "q7-base/text.hpp"
#include "q7-content/hub/wiki.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-model/endpoints.hpp"

#include <gmock/gmock.h>

namespace q7::content {
namespace {

using testing::ElementsAre;

const auto site = "https://" + std::string(endpoints::maker_domain()) + "/wiki/";

std::vector<ModFile> mods(std::size_t count)
{
    std::vector<ModFile> files;
    for (std::size_t index = 0; index < count; ++index) {
        const auto id = "mod" + std::to_string(index);
        files.push_back({.file = "mods/" + id + ".jar", .mod_ids = {id}, .name = "Mod " + std::to_string(index)});
    }
    return files;
}

// The address is built from `modid` and not from `id`, so two hits for one mod differ only in `id`
// and title. Tests that need to know which hit was picked must look at the title.
json::Value hit(const std::string& modid, const std::string& id, const std::string& title = "")
{
    return json::Object{{"id", id},       {"sub", "wiki"},
                        {"type", "page"}, {"title", title.empty() ? modid : title},
                        {"modid", modid}, {"url", site + modid}};
}

class WikiLinksOfMods : public testing::Test {
protected:
    WikiLinks find(const std::vector<ModFile>& files) { return find_wiki_links(server.clients().hub, files, cache); }

    std::vector<std::string> asked(std::string_view route, std::string_view key)
    {
        // The values come in the order the server lists its requests, so the tests can check the
        // order of the groups too. A request without the key makes `at` throw and fails the test.
        std::vector<std::string> values;
        for (const auto& request : server.requests(route)) {
            values.push_back(request.query.at(std::string(key)));
        }
        return values;
    }

    FakeCatalogs server;
    test::TempDir home;
    fs::path cache = wiki_cache_path(home.path());
};

TEST_F(WikiLinksOfMods, AsksAHundredIdsAtATimeAndRemembersTheAnswers)
{
    server.on("/hub/wiki", [](const test::HttpRequest& request) {
        json::Object results;
        for (const auto& id : text::split(request.query.at("modid"), ",")) {
            const std::string modid(id);
            // One answer points to another host, to show that a link outside the maker's wiki is
            // dropped although its title fits.
            const bool foreign = modid == "mod7";
            results.push_back({modid, json::Object{{"title", "Mod " + modid.substr(3) + " (Fabric)"},
                                                   {"url", foreign ? "https://evil.org/mod7" : site + modid}}});
        }
        return test::HttpReply{.body = json::compact(json::Value(json::Object{{"results", results}}))};
    });
    auto files = mods(250);
    // This file adds no id to the requests: " MOD1 " becomes "mod1", which is asked for anyway,
    // and "x" and "a.b" are not sent. The groups below thus still add up to 250.
    files.push_back({.file = "mods/odd.jar", .mod_ids = {" MOD1 ", "x", "a.b"}, .name = std::nullopt});

    const auto links = find(files);
    std::vector<std::size_t> sizes;
    for (const auto& ids : asked("/hub/wiki", "modid")) {
        sizes.push_back(text::split(ids, ",").size());
    }
    EXPECT_THAT(sizes, ElementsAre(100, 100, 50));
    // There are 251 files, and only the one with the foreign address goes without a link.
    EXPECT_EQ(links.size(), 250U);
    EXPECT_EQ(links.at("mods/mod3.jar").url, site + "mod3");
    // The reply said "Mod 3 (Fabric)", so the loader in brackets is cut from the title.
    EXPECT_EQ(links.at("mods/mod3.jar").title, "Mod 3");
    EXPECT_EQ(links.at("mods/odd.jar").modid, "mod1");
    EXPECT_FALSE(links.contains("mods/mod7.jar"));

    server.forget_requests();
    // The zero requests cover mod7 as well: an id that gave no usable link is remembered like the
    // others.
    EXPECT_EQ(find(files), links);
    EXPECT_EQ(server.count(), 0U);
}

TEST_F(WikiLinksOfMods, SearchesInGroupsWhenTheWikiRouteFails)
{
    server.reply("/hub/wiki", {.status = 500});
    std::vector<json::Value> hits;
    server.on("/hub/search", [&](const test::HttpRequest& request) {
        const auto words = text::split(request.query.at("q"), " ");
        json::Array found;
        for (const auto word : words) {
            const std::string id(word);
            if (id != "mod5") {
                // A page of another mod, one with the id as a prefix, then the mod's own.
                found.push_back(hit("other", "wiki/other"));
                found.push_back(hit(id, "wiki/" + id + "x", "Longer"));
                found.push_back(hit(id, "wiki/" + id));
            }
        }
        return test::HttpReply{.body = json::compact(json::Value(json::Object{
                                   {"total", static_cast<std::uint64_t>(found.size())}, {"hits", found}}))};
    });

    const auto links = find(mods(12));
    // The ids are sorted as text, which puts mod10 and mod11 before mod2, and cut into groups of
    // at most eight. Twelve ids give eight and four, and the group of four is expected first.
    EXPECT_THAT(asked("/hub/search", "q"),
                ElementsAre("mod6 mod7 mod8 mod9", "mod0 mod1 mod10 mod11 mod2 mod3 mod4 mod5"));
    EXPECT_EQ(asked("/hub/search", "sub"), std::vector<std::string>(2, "wiki"));
    EXPECT_EQ(links.size(), 11U);
    // The title tells which hit won: the page "wiki/mod1" has the id as its title, while
    // "wiki/mod1x" came earlier in the reply and is called "Longer".
    EXPECT_EQ(links.at("mods/mod1.jar").title, "mod1");

    // The one that had no page is not asked about again today.
    server.forget_requests();
    EXPECT_EQ(find(mods(12)), links);
    EXPECT_EQ(server.count("/hub/search"), 0U);
}

TEST_F(WikiLinksOfMods, SplitsAGroupWhoseAnswerIsCut)
{
    server.reply("/hub/wiki", {.status = 500});
    server.on("/hub/search", [](const test::HttpRequest& request) {
        const auto words = text::split(request.query.at("q"), " ");
        json::Array found;
        // A group of two gets no hits but a total of 120, which marks the answer as cut. A single
        // word gets its page with the same total, and is accepted because it can't be split
        // further.
        if (words.size() == 1) {
            found.push_back(hit(std::string(words[0]), "wiki/" + std::string(words[0])));
        }
        return test::HttpReply{.body = json::compact(json::Value(json::Object{{"total", 120}, {"hits", found}}))};
    });

    const auto links = find(mods(2));
    EXPECT_THAT(asked("/hub/search", "q"), ElementsAre("mod0 mod1", "mod0", "mod1"));
    EXPECT_EQ(links.size(), 2U);
}

TEST_F(WikiLinksOfMods, LeavesOutAPageOfAnotherMod)
{
    server.answer(
        "/hub/wiki",
        json::Value(json::Object{
            {"results", json::Object{{"jei", json::Object{{"title", "Waystones"}, {"url", site + "waystones"}}},
                                     {"rei", json::Object{{"title", "Roughly Enough Items"}, {"url", site + "x"}}}}}}));
    // For "jei" the page title does not match the file's name, so the link is left out. For "rei"
    // the title matches, and that is enough even though the address ends in "x" and not in the id.
    const auto links = find({{.file = "a.jar", .mod_ids = {"jei"}, .name = "Just Enough Items"},
                             {.file = "b.jar", .mod_ids = {"rei"}, .name = "Roughly Enough Items"}});
    EXPECT_EQ(links.size(), 1U);
    EXPECT_TRUE(links.contains("b.jar"));
}

} // namespace
} // namespace q7::content
