/*
 * Runs tables of inputs through the rules that decide which links, identifiers, files and texts
 * the content component accepts, and what it makes of them. Most tests call one function directly
 * and compare plain values; those that need files write them into a temporary directory, and the
 * hub planning test also talks to a fake catalog server. Several tables are overwritten or
 * replayed through a small lambda, so the order of steps inside a test can matter, while the tests
 * themselves share only a constant domain.
 */
#include "q7-content/curseforge/files.hpp"
#include "q7-content/curseforge/fingerprint.hpp"
#include "q7-content/hub/records.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/hub/wiki.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/choose.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/links.hpp"
#include "q7-content/mods/metadata.hpp"
#include "q7-content/mods/version_range.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-model/endpoints.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace q7::content {
namespace {

using Texts = std::vector<std::string>;

// Read from the endpoints rather than typed out, so the link and tool tests follow whatever domain
// is configured there.
const std::string domain(endpoints::maker_domain());

TEST(Links, OnlyTheRightHostsPass)
{
    // Each row holds a rule, the addresses it must accept and those it must refuse. For the first
    // rule, host case is ignored and subdomains pass, but "x" glued to the domain, an empty label,
    // a port, user info, a space or an address longer than 2048 characters fails. The backslash
    // entries matter because browsers read a backslash as a slash, which would make evil.org the
    // host. The CDN rule takes the edge host but not x.forgecdn.net, and refuses a query.
    const std::vector<std::tuple<bool (*)(std::string_view), Texts, Texts>> rules{
        {is_korvane_url,
         {"https://" + domain, "https://WIKI." + domain + "/a?b#c"},
         {"http://" + domain, "https://x" + domain, "https://." + domain, "https://" + domain + ":8",
          "https://u@" + domain, "https://evil.org\\." + domain, "https://" + domain + "/a b",
          "https://" + domain + "/" + std::string(2048, 'a')}},
        {is_cf_page_url,
         {"https://curseforge.com/x", "https://Legacy.CurseForge.com"},
         {"https://api.curseforge.com", "https://www.curseforge.com.evil.org"}},
        {is_cf_cdn_url,
         {"https://edge.forgecdn.net/files/1/23/a/b.jar"},
         {"https://x.forgecdn.net/files/1/2/a", "https://edge.forgecdn.net/files/1/2/a?b"}},
        {is_allowed_cf_download_url,
         {"https://mediafilez.forgecdn.net/a"},
         {"http://edge.forgecdn.net/a", "https://evil.org\\.forgecdn.net/a", "http://127.0.0.1:8/a"}},
        {is_allowed_ticket_url, {"https://any.org/a"}, {"http://any.org", "http://127.0.0.1:8/a"}},
    };
    // The loopback addresses among the refusals rely on Q7_TEST_LOOPBACK_DOWNLOADS not being
    // switched on in the environment of the test run.
    for (const auto& [passes, good, bad] : rules) {
        for (const auto& url : good) {
            EXPECT_TRUE(passes(url)) << url;
        }
        for (const auto& url : bad) {
            EXPECT_FALSE(passes(url)) << url;
        }
    }
}

TEST(Links, ThisMachineServesDownloadsOnlyToTests)
{
    // Held in a named object so that the setting lasts through both loops.
    const test::ScopedEnv hook("Q7_TEST_LOOPBACK_DOWNLOADS", "1");
    for (const auto passes : {is_allowed_cf_download_url, is_allowed_ticket_url}) {
        EXPECT_TRUE(passes("http://127.0.0.1:8/a"));
        for (const auto* url : {"http://127.0.0.1:8@evil.org/", "http://127.0.0.1.evil.org/a",
                                "http://127.0.0.1@evil.org/a", "http://localhost:8/a"}) {
            EXPECT_FALSE(passes(url)) << url;
        }
    }
}

TEST(Identifiers, CatalogIdsCannotClimb)
{
    EXPECT_OK(check_hub_id("pack:abc/def-1.2_x"));
    // In order: no colon, an upper-case kind, an empty kind, an empty path, a parent step, empty
    // segments in the middle, at the start and at the end, and a second colon. All must give the
    // same badHubId error.
    for (const auto* id :
         {"abc", "Pack:abc", ":abc", "pack:", "pack:a/../b", "pack:a//b", "pack:/a", "pack:a/", "p:a:b"}) {
        EXPECT_FAILS(check_hub_id(id), ErrorCode::other, "badHubId") << id;
    }
    // Colon, slash and letter case survive, while a space becomes %20. The percent sign is escaped
    // too, so "%2F" turns into "%252F" and decoding once cannot produce an extra slash.
    EXPECT_EQ(encode_hub_id("mr:AbC/x y%2F"), "mr:AbC/x%20y%252F");
    // Entries are trimmed and lower-cased before duplicates are removed, so " JEI " and "jei"
    // become one. The empty entry and the one with an inner space are dropped, and the rest come
    // back sorted.
    EXPECT_EQ(sorted_unique_100({" JEI ", "jei", "", "a b", "a.b-c_d"}), (Texts{"a.b-c_d", "jei"}));
}

TEST(Identifiers, TheDeviceIdIsKeptUnlessMalformed)
{
    const test::TempDir home;
    test::write(home / "device-id", "abcdefgh\n");
    EXPECT_EQ(load_or_create_device_id(home.path()), "abcdefgh");

    // An id with a line break inside could start a header of its own if it were sent in one, so it
    // is replaced rather than repaired. The second load returning the same value shows that the
    // new id was written back to the file.
    test::write(home / "device-id", "abcd\r\nX-Evil: 1");
    const auto fresh = load_or_create_device_id(home.path());
    EXPECT_EQ(fresh.size(), 27U);
    EXPECT_EQ(load_or_create_device_id(home.path()), fresh);
}

TEST(Titles, LoseWhatAuthorsAppend)
{
    EXPECT_EQ(short_title(" Sodium (Fabric) - fast "), "Sodium");
    // The result is a key for comparison, in lower case and without spaces. Endings come off
    // repeatedly: "Cool Shader Pack Mod" loses "Mod" and then "Shader Pack". "A Mod" keeps its
    // ending, as only a single letter would remain.
    EXPECT_EQ(strip_kind_suffix("Faithful 32x Resource Pack — HD"), "faithful32x");
    EXPECT_EQ(strip_kind_suffix("Cool Shader Pack Mod"), "cool");
    EXPECT_EQ(strip_kind_suffix("A Mod"), "amod");
}

TEST(VersionRange, ReadsBothNotations)
{
    using enum RangeMatch;
    // Bracket ranges follow Maven: "[1.0,2.0)" includes 1.0 but not 2.0, a comma between intervals
    // means either, and "[1.2]" also matches 1.2.0. In the other notation a space means both
    // conditions and "||" means either, with an empty alternative matching anything, so 0.1 fits
    // ">=1.0||". Here "^0.0" accepts 0.9 while "^0.2.3" refuses 0.3. A pre-release sorts before
    // its release, and its numbers compare as numbers, so beta.10 is above beta.2.
    const std::vector<std::tuple<const char*, const char*, RangeMatch>> cases{
        {"v1.0+b.5", "[1.0,2.0)", yes},  {"2.0", "[1.0,2.0)", no},
        {"1.0", "(,1.0]", yes},          {"1.2.0", "[1.2]", yes},
        {"1.3", "[1.0,1.2),[1.5,)", no}, {"1.6", "[1.0,1.2), [1.5,)", yes},
        {"1.6", "[1.5,) x", unreadable}, {"1.9", ">=1.0 <2.0", yes},
        {"0.3", ">=1.0||<0.5", yes},     {"0.1", ">=1.0||", yes},
        {"1", ">= 1.0", unreadable},     {"1.2.9", "~1.2.3", yes},
        {"1.3-rc1", "~1.2", no},         {"1.9", "~1", yes},
        {"0.3", "^0.2.3", no},           {"0.9", "^0.0", yes},
        {"1.20.4-beta", "1.20.x", yes},  {"2.0", "1.X", no},
        {"1.0-beta", ">=1.0", no},       {"1.0-beta.10", ">1.0-beta.2", yes},
        {"1.0.A", ">1.0.9", yes},        {"abc", "*", yes},
        {"abc", "1", unreadable},        {"1", "1 || >=abc", unreadable},
    };
    // Unreadable is kept apart from no. One bad part spoils the whole range: "1 || >=abc" is
    // unreadable for version 1 although its first alternative fits. The version "abc" passes "*",
    // which needs no comparison, but is unreadable against "1".
    for (const auto& [version, range, expected] : cases) {
        EXPECT_EQ(range_matches(version, range), expected) << version << " in " << range;
    }
}

TEST(GameVersions, SortByTheirNumbersKeepingTiesInArrivalOrder)
{
    std::vector<std::string> versions{"1.20.10", "1.20.1", "1.10",   "1.20-pre1", "1.20",
                                      "24w14a",  "1.8.9",  "1.20.1", "1.020",     "1.20"};
    sort_by_version_number(versions);
    // 1.020 equals 1.20 by number, so it stays between the two 1.20 entries just as it arrived.
    // 1.20-pre1 arrived before them yet comes after, so it is no tie, and the snapshot name goes
    // ahead of all dotted versions.
    EXPECT_THAT(versions, testing::ElementsAre("24w14a", "1.8.9", "1.10", "1.20", "1.020", "1.20", "1.20-pre1",
                                               "1.20.1", "1.20.10"));
}

TEST(ModMetadata, ComesFromTheFirstDescriptorThatNamesAnId)
{
    using S = std::string;
    // The version is a placeholder that stands for the jar's own version, so it can only be filled
    // from the manifest's Implementation-Version, as the third case below does.
    const S toml = "[[mods]]\nmodId='a'\nversion='${file.jarVersion}'\ndisplayName='A'\n[[mods]]\nmodId='b'";
    // Expected are the ids, name and version, with blanks for what is missing. The first case has
    // a byte order mark and a raw line break inside a JSON string, which becomes a space. A
    // neoforge descriptor that fails to parse is passed over in favour of mods.toml, but one that
    // parses with an empty mods list ends the search with no id. The last descriptor goes just
    // past 4 MiB through padding and is ignored, although its JSON is valid.
    const std::vector<std::pair<std::vector<archive::ZipItem>, std::tuple<Texts, S, S>>> cases{
        {{{"fabric.mod.json", S("\xEF\xBB\xBF{\"id\":\"f\",\"provides\":[\"g\"],\"name\":\"F\nF\",\"version\":\"1\"}")},
          {"META-INF/mods.toml", toml}},
         {{"f", "g"}, "F F", "1"}},
        {{{"quilt.mod.json", S(R"({"name":"x","quilt_loader":{"id":"q","metadata":{"name":"Q"}}})")}},
         {{"q"}, "Q", ""}},
        {{{"META-INF/neoforge.mods.toml", S("not toml")},
          {"META-INF/mods.toml", toml},
          {"META-INF/MANIFEST.MF", S("A: b\r\nImplementation-Version: 1.2.3\r\n")}},
         {{"a", "b"}, "A", "1.2.3"}},
        {{{"META-INF/neoforge.mods.toml", S("mods=[]")}, {"META-INF/mods.toml", toml}}, {}},
        {{{"mcmod.info", S(R"({"modList":[{"modid":"old","version":"7"}]})")}}, {{"old"}, "", "7"}},
        {{{"fabric.mod.json", R"({"id":"huge"})" + S(4 * MiB, ' ')}}, {}},
    };
    const test::TempDir dir;
    for (const auto& [entries, expected] : cases) {
        const auto meta = read_mod_metadata(test::write(dir / "mod.jar", jar_of(entries)));
        EXPECT_EQ(std::tuple(meta.ids, meta.name.value_or(""), meta.version.value_or("")), expected);
    }
    EXPECT_FALSE(read_mod_metadata(test::write(dir / "mod.jar", "no zip")).id());

    // Java runs a jar that gives a name twice and carries bytes after its end record, so it is read.
    auto twice = jar_of({{"fabric.mod.json", S(R"({"id":"twice"})")}, {"fabric.mod.jsoN", S(R"({"id":"twice"})")}});
    // A zip stores each entry name twice, in the local header and in the central directory near
    // the end. Searching from the back changes the directory's copy, and searching from the front
    // then changes the header's. Both names are 15 bytes long, so no stored offset or length goes
    // wrong.
    twice.replace(twice.rfind("fabric.mod.jsoN"), 15, "fabric.mod.json");
    twice.replace(twice.find("fabric.mod.jsoN"), 15, "fabric.mod.json");
    EXPECT_EQ(read_mod_metadata(test::write(dir / "mod.jar", twice + "\n")).id().value_or(""), "twice");

    // Its directory says 100 bytes; inflated whole, it would be 64 MiB of a valid descriptor.
    auto liar = jar_of({{"fabric.mod.json", R"({"id":"liar"})" + S(64 * MiB, ' ')}});
    // In the zip format the uncompressed size sits 22 bytes into a local header and 24 bytes into
    // a directory entry. Both are set to 100, which is 0x64 in little-endian order, so the two
    // records agree. The explicit length 4 keeps the zero bytes in the string.
    for (const auto& [signature, offset] : {std::pair(S("PK\x03\x04"), 22U), {S("PK\x01\x02"), 24U}}) {
        const auto at = liar.find(signature);
        ASSERT_NE(at, S::npos);
        liar.replace(at + offset, 4, S("\x64\0\0\0", 4));
    }
    EXPECT_FALSE(read_mod_metadata(test::write(dir / "mod.jar", liar)).id());
}

TEST(CurseForge, TheFingerprintIgnoresWhiteSpace)
{
    const test::TempDir dir;
    const auto of = [&](const std::string& bytes) { return test::must(cf_fingerprint(test::write(dir / "f", bytes))); };
    // Nothing is left once the white space is dropped, and the result is still a fixed non-zero
    // number rather than an error.
    EXPECT_EQ(of(" \t\n"), 1540447798U);
    EXPECT_EQ(of("a b\r\nc"), 1621425345U);
    // The leading space shifts more than a mebibyte of content by one byte. The results must
    // match, so the fingerprint may not depend on where the bytes lie in the file or in a read
    // buffer.
    EXPECT_EQ(of(" " + std::string(MiB + 1, 'x')), of(std::string(MiB + 1, 'x')));
}

TEST(CurseForge, AModpackFileMustSayItIsAvailable)
{
    // A missing availability flag counts as unavailable, whereas a missing status does no harm.
    // Status 4 passes and 6 does not. The word "server" in the file name rules a file out in any
    // letter case.
    const std::pair<CfFile, bool> cases[] = {
        {{.is_available = true, .file_name = "pack-1.0.zip"}, true},
        {{.is_available = std::nullopt, .file_name = "pack-1.0.zip"}, false},
        {{.is_available = false, .file_name = "pack-1.0.zip"}, false},
        {{.is_available = true, .file_name = "pack-1.0.zip", .file_status = 6}, false},
        {{.is_available = true, .file_name = "pack-1.0.zip", .file_status = 4}, true},
        {{.is_available = true, .file_name = "Pack-SERVER-1.0.zip"}, false},
    };
    for (const auto& [file, passes] : cases) {
        EXPECT_EQ(is_cf_pack_file(file), passes) << json::compact(file);
    }
}

TEST(CurseForge, PicksTheNewestReleaseThatFits)
{
    // File 5 is the newest but names only 1.20, and file 4 is ruled out by its status, so neither
    // may ever be picked.
    std::vector<CfFile> files{
        {.id = 1, .release_type = 1, .file_date = "2021", .game_versions = {"1.20.1", "Fabric"}},
        {.id = 2, .release_type = 2, .file_date = "2024", .game_versions = {"1.20.1"}},
        {.id = 3, .release_type = 1, .file_date = "2023", .game_versions = {"1.20.1", "Forge"}},
        {.id = 4, .release_type = 1, .file_status = 7, .file_date = "2025", .game_versions = {"1.20.1"}},
        {.id = 5, .release_type = 1, .file_date = "2025", .game_versions = {"1.20"}},
    };
    const auto pick = [&](LoaderKind loader, ContentKind kind) {
        auto instance = fabric_instance();
        instance.loader.loader = loader;
        return pick_cf_file(files, instance, kind).value_or(CfFile()).id;
    };
    // Quilt accepts the Fabric file, and release type 1 beats type 2 even though file 2 is newer.
    // NeoForge does not accept the Forge file and falls back to file 2, which names no loader. A
    // vanilla instance gets no mod, seen here as the 0 of a default CfFile. Loaders do not count
    // for shaders, so file 3 wins by date.
    EXPECT_EQ(pick(LoaderKind::quilt, ContentKind::mod), 1U);
    EXPECT_EQ(pick(LoaderKind::neoforge, ContentKind::mod), 2U);
    EXPECT_EQ(pick(LoaderKind::vanilla, ContentKind::mod), 0U);
    EXPECT_EQ(pick(LoaderKind::vanilla, ContentKind::shader), 3U);
}

TEST(Hub, PlansTheBestClearedFileOrOneThatModrinthVouchesFor)
{
    FakeCatalogs server;
    // Reduces the choice to the file name and its trust level, or to an empty string when nothing
    // may be installed.
    const auto plan = [&](const char* type, const std::vector<HubFile>& files) {
        const auto choice = plan_hub_install(server.clients().modrinth, {{.type = type}, files}, fabric_instance());
        return choice ? choice->file.name + " " + std::string(enum_name(choice->trust)) : "";
    };
    const HubFile plain{.name = "plain", .sha1 = "a", .install = true, .mc = {"1.20.1"}};
    const HubFile primary{.name = "primary", .sha1 = "b", .primary = true, .install = true, .mc = {"1.20.1"}};
    const HubFile forge{
        .name = "forge", .sha1 = "c", .install = true, .mc = {"1.20.1"}, .by_loader = {{"forge", {{"1.20.1"}}}}};
    const HubFile uncleared{.name = "uncleared", .sha1 = "D", .mc = {"1.20.1"}};
    const HubFile older{.name = "older", .sha1 = "e", .install = true, .verified = true, .mc = {"1.19"}};

    EXPECT_EQ(plan("mod", {plain, primary, uncleared}), "primary jar");
    // Nothing qualifies: forge is listed for another loader, uncleared lacks the install flag and
    // Modrinth has no answer for its hash yet, and older is for 1.19. This has to run before the
    // answer below is registered.
    EXPECT_EQ(plan("mod", {forge, uncleared, older}), "");
    // The answer is keyed by "d" while the file's hash is "D", so the match depends on hashes
    // being compared in lower case.
    server.answer("/mr/version_files", std::map<std::string, MrVersion>{{"d", server.modrinth_mod("d")}});
    EXPECT_EQ(plan("mod", {forge, uncleared}), "uncleared modrinthHash");
    // Loaders do not matter for a shader, so forge becomes eligible. A file for another game
    // version is still offered when it is the only one, and a modpack is never planned this way.
    EXPECT_EQ(plan("shader", {older, plain, forge}), "forge notVerified");
    EXPECT_EQ(plan("shader", {older}), "older notVerified");
    EXPECT_EQ(plan("modpack", {plain}), "");
}

TEST(Hub, AFilesDependencyIsAModIdOrAWholeRecord)
{
    const auto file = test::must(json::parse<HubFile>(
        R"({"md5":"a","name":"a.jar","dependencies":["sodium",{"modid":"iris"},{"kind":"incompatible","modid":"x"}]})",
        "file"));
    ASSERT_EQ(file.dependencies.size(), 3U);
    EXPECT_EQ(std::get<std::string>(file.dependencies[0]), "sodium");
    EXPECT_EQ(std::get<HubDep>(file.dependencies[1]).kind, "");
    EXPECT_EQ(std::get<HubDep>(file.dependencies[2]).kind, "incompatible");
    // A number fits neither form, and neither does a record whose modid is not a string. Both must
    // fail the whole file instead of losing one dependency. The doubled braces below are fmt's
    // escape for literal ones.
    for (const auto* dependency : {"5", R"({"modid":1})"}) {
        EXPECT_FAILS(json::parse<HubFile>(
                         fmt::format(R"({{"md5":"a","name":"a.jar","dependencies":[{}]}})", dependency), "file"),
                     ErrorCode::parse, "data did not match any variant of untagged enum DepRepr")
            << dependency;
    }
}

TEST(Sanitize, CleansTextsAndDropsForeignLinks)
{
    // The tab becomes a space, while the line break and the invisible direction mark vanish. With
    // breaks kept, the limit counts characters and not bytes: three remain out of four, and the
    // ellipsis is added on top.
    EXPECT_EQ(clean_text("  a\tb\r\nc\u200f  ", 10), "a bc");
    EXPECT_EQ(clean_text("a\r\néé", 3, LineBreaks::keep), "a\né…");
    EXPECT_TRUE(is_give_command("/give @p stone"));
    // A second line would carry a second command behind the harmless first one.
    EXPECT_FALSE(is_give_command("/give @p stone\n/op me"));

    auto item = test::must(json::parse<LookupItem>(
        R"({"url":"https://evil.org","modid":" ","stats":{"hp":-5,"atk":1200},"links":[{"url":"javascript:x"}],
            "recipe":{"grid":[["a:b","Bad",null,"a:d"]],"output":{"item":"x"}}})",
        "item"));
    sanitize_lookup_item(item);
    // A blank modid becomes absent, and the output goes because "x" has no namespace, yet the
    // recipe itself stays. Stats are clamped, -5 to 0 and 1200 to 999. The grid is forced to three
    // by three: "Bad" turns into null, the fourth cell is cut off and the missing rows are filled
    // with nulls.
    EXPECT_TRUE(item.entry.url.empty() && !item.entry.modid && item.links.empty() && !item.recipe->output);
    EXPECT_EQ(std::pair(item.stats->hp, item.stats->atk), std::pair(0L, 999L));
    EXPECT_EQ(json::compact(item.recipe->grid), R"([["a:b",null,null],[null,null,null],[null,null,null]])");

    const auto page = "https://" + domain + "/tool";
    // Tool a survives, with its foreign embed address replaced by its own page. Tool b falls for
    // its address and the last one for its id, even though its page is fine.
    std::vector<Tool> tools{{.id = "a", .url = page, .embed_url = "https://evil.org"},
                            {.id = "b", .url = "https://evil.org"},
                            {.id = "../c", .url = page}};
    sanitize_tool_items(tools);
    ASSERT_EQ(tools.size(), 1U);
    EXPECT_EQ(tools[0].embed_url, page);
}

TEST(Wiki, RemembersPagesLongerThanTheirAbsence)
{
    const test::TempDir home;
    const auto path = wiki_cache_path(home.path());
    // All ages are counted from this one moment, so expiry can be tested without waiting.
    const auto start = now();
    const WikiPage page{"https://wiki/just-enough-items/", "Just Enough Items"};
    auto cache = load_wiki_cache(path);
    cache.remember("jei", page, start);
    cache.remember("none", std::nullopt, start);
    save_wiki_cache(path, cache);

    // Loading again makes the checks below depend on what was saved, including the remembered
    // absence of a page. That absence is still fresh after 23 hours but not after 25, and a found
    // page after 6 days but not after 8.
    cache = load_wiki_cache(path);
    EXPECT_TRUE(cache.fresh_entry("none", start + 23h) && cache.fresh_entry("jei", start + 6 * 24h));
    EXPECT_FALSE(cache.fresh_entry("none", start + 25h) || cache.fresh_entry("jei", start + 8 * 24h));

    // An underscore in the id matches a hyphen or space in the page, and punctuation in a name is
    // ignored. "jei" alone shares nothing with the title and needs the mod's name to fit. The last
    // pair is refused although name and title are equal, so equality by itself is not enough.
    EXPECT_TRUE(wiki_page_fits("just_enough", std::nullopt, page) && wiki_page_fits("jei", "Enough!", page));
    EXPECT_FALSE(wiki_page_fits("jei", std::nullopt, page) || wiki_page_fits("-", "The API", {"x", "The API"}));
}

} // namespace
} // namespace q7::content
