/*
 * Checks the plugin side without a network: the search URLs made for each catalogue, the hits read
 * from fixed JSON, and the jar handling on small archives written to a temporary folder. The S
 * passed to the URL tests is the base that the hangar, spiget and polymart addresses begin with.
 * The jar tests need only a descriptor and the eight-byte head of a class to tell which Java it
 * wants.
 */
#include "q7-archive/zip_writer.hpp"
#include "q7-base/units.hpp"
#include "q7-server/plugins.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::server {
namespace {

using test::must;

TEST(PluginSearch, AsksEachCatalogForWhatSuitsTheServer)
{
    // The blank query is trimmed to nothing. In the facets the inner lists are alternatives, so a
    // paper server is also offered plugins marked spigot, bukkit or purpur, while type and version
    // must both match.
    const auto paper = must(plugin_search_url("modrinth", "paper", "1.20.4", "  ", "S"));
    EXPECT_TRUE(paper.contains("index=downloads&query=&facets="));
    EXPECT_TRUE(paper.ends_with("%5B%5B%22project_type%3Aplugin%22%5D%2C%5B%22categories%3Apaper%22%2C%22categories%"
                                "3Aspigot%22%2C%22categories%3Abukkit%22%2C%22categories%3Apurpur%22%5D%2C%5B%"
                                "22versions%3A1.20.4%22%5D%5D"));
    // For a proxy the version 3.3 is left out of the request, as is the empty query.
    EXPECT_EQ(must(plugin_search_url("hangar", "velocity", "3.3", "", "S")),
              "S/hangar/projects?limit=20&platform=VELOCITY");
    EXPECT_EQ(must(plugin_search_url("hangar", "paper", "1.21", "a b", "S")),
              "S/hangar/projects?limit=20&platform=PAPER&q=a%20b&version=1.21");
    EXPECT_EQ(must(plugin_search_url("spiget", "paper", "1.21", "é", "S")),
              "S/spiget/search/%C3%A9?size=20&sort=-downloads");
    EXPECT_EQ(must(plugin_search_url("polymart", "paper", "1.21", std::string(100, 'x'), "S")),
              "S/polymart/search?query=" + std::string(80, 'x') + "&limit=20");
    EXPECT_EQ(plugin_search_url("Hangar", "paper", "1.21", "", "S").error().message, "unknown plugin source");
}

TEST(PluginSearch, ReadsHitsAndPutsInstallableOnesFirst)
{
    const auto spiget = must(json::parse_tree(R"([
        {"id": 1, "name": "Paid", "premium": true, "external": true, "file": {"type": ".jar"}},
        {"id": 2, "name": "Free", "file": {"type": ".jar"}, "icon": {"url": "i.png"}, "downloads": 5},
        {"id": "3", "name": "Skipped"},
        {"id": 4, "name": "Zip", "file": {"type": ".zip"}}])"));
    // Of the four entries, the one whose id is a text is dropped. Free can be installed and comes
    // first; Paid is both premium and external, and premium is the reason given.
    const auto hits = read_plugin_hits(ContentSource::spiget, spiget);
    ASSERT_EQ(hits.size(), 3U);
    EXPECT_EQ(hits[0].name, "Free");
    EXPECT_EQ(hits[0].icon, "https://www.spigotmc.org/i.png");
    EXPECT_EQ(hits[1].why, "premium");
    EXPECT_EQ(hits[2].why, "external");

    const auto polymart = must(json::parse_tree(
        R"({"response": {"result": [{"id": 7, "title": "P", "url": "https://polymart.org/r/p?x=1", "thumbnailURL": ""}]}})"));
    const auto sold = read_plugin_hits(ContentSource::polymart, polymart);
    ASSERT_EQ(sold.size(), 1U);
    EXPECT_EQ(sold[0].page_url, "https://polymart.org/r/p");
    EXPECT_EQ(sold[0].icon, "");
    EXPECT_EQ(sold[0].why, "sign_in_at_source");

    const auto hangar = must(json::parse_tree(R"({"result": [{"namespace": {"owner": "o", "slug": "s"}, "name": "H",
        "stats": {"downloads": 3}}, {"name": "no namespace"}]})"));
    const auto found = read_plugin_hits(ContentSource::hangar, hangar);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].id, "o/s");
    EXPECT_EQ(found[0].downloads, 3U);
}

TEST(PluginFiles, NamesEveryDownloadSafely)
{
    // The endings .jar and .JAR are recognised but .Jar is not, so Foo.Jar keeps its own and gets
    // a second. Each space becomes one dash, and a name with nothing left becomes plugin.
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"LuckPerms-Bukkit-5.4.102.jar", "LuckPerms-Bukkit-5.4.102.jar"},
        {"Foo.JAR", "Foo.jar"},
        {"Foo.Jar", "Foo.Jar.jar"},
        {"Essentials X!", "Essentials-X.jar"},
        {"a  b", "a--b.jar"},
        {"ÄÖÜ", "plugin.jar"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(plugin_file_name(name), file) << name;
    }
    EXPECT_EQ(sanitize_plugin_name(std::string(70, 'a')), std::string(60, 'a'));
}

TEST(PluginFiles, ReadsTheJavaThatTheMainClassNeeds)
{
    test::TempDir root;
    const auto jar = [&](std::string name, std::vector<archive::ZipItem> items) {
        const auto path = root / name;
        must(archive::write_zip(path, items));
        return path;
    };
    // A class file gives its major version in bytes seven and eight: 0x41 is 65, and 65 - 44 = 21.
    // The length 8 is passed because the text holds zero bytes, at which a plain string would end.
    // The quotes and CRLF around main must be stripped to find the class.
    const auto java21 = jar("a.jar", {{"plugin.yml", std::string("name: A\r\nmain: 'org.a.Main'\r\n")},
                                      {"org/a/Main.class", std::string("\xCA\xFE\xBA\xBE\0\0\0\x41", 8)}});
    EXPECT_EQ(plugin_required_java(java21), 21U);
    must(check_plugin_jar(java21));

    // 0x2B is 43, below 44, so no Java version can be told from it.
    const auto old = jar("b.jar", {{"bungee.yml", std::string("main: b.Main\n")},
                                   {"b/Main.class", std::string("\xCA\xFE\xBA\xBE\0\0\0\x2B", 8)}});
    EXPECT_EQ(plugin_required_java(old), std::nullopt);

    // Only the header counts, and a class that unpacks to more than any real one is not read at all.
    auto huge = std::string("\xCA\xFE\xBA\xBE\0\0\0\x41", 8);
    huge.resize(4 * MiB);
    const auto bomb = jar("bomb.jar", {{"plugin.yml", std::string("main: a.Main\n")}, {"a/Main.class", huge}});
    // The head says 21 as before, so the missing answer comes from the size alone.
    EXPECT_EQ(plugin_required_java(bomb), std::nullopt);

    const auto proxy = jar("c.jar", {{"velocity-plugin.json", std::string("{}")}});
    EXPECT_EQ(plugin_required_java(proxy), std::nullopt);
    must(check_plugin_jar(proxy));

    const auto plain = jar("d.jar", {{"readme.txt", std::string("hi")}});
    EXPECT_EQ(check_plugin_jar(plain).error().message, "downloaded file is not a server plugin (no plugin.yml)");
    EXPECT_EQ(check_plugin_jar(test::write(root / "e.jar", "not a zip")).error().message,
              "downloaded plugin is not a jar file");
}

} // namespace
} // namespace q7::server
