/*
 * Lists loader versions from a test server and checks which ones belong to a game, their order,
 * and their stable and recommended marks. The fixture turns each entry into a short text, so that
 * one comparison covers all of it. The last test follows the cached list through failing and
 * unreachable services.
 */
#include "q7-loader/tests/loader_host.hpp"
#include "q7-loader/versions.hpp"

#include <gmock/gmock.h>

namespace q7::loader {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class LoaderVersions : public testing::Test, public test::LoaderHost {
protected:
    /// "?" marks an unstable version and "*" the recommended one.
    std::vector<std::string> list(LoaderKind kind, std::string_view mc)
    {
        std::vector<std::string> listed;
        for (const auto& entry : test::must(list_loader_versions(client, kind, mc, sources))) {
            listed.push_back(entry.version + (entry.stable ? "" : "?") + (entry.recommended ? "*" : ""));
        }
        return listed;
    }
};

TEST_F(LoaderVersions, ForgesAreFoundUnderEachOfItsNamingSchemes)
{
    // The game's version comes first, and may be repeated at the end, in full or as "mc172".
    // Neither part belongs to the loader's version.
    serve_maven_metadata("/forge/net/minecraftforge/forge",
                         {"1.7.10-10.13.4.999", "1.7.10-10.13.4.1614-1.7.10", "1.7.2-10.12.2.1147-mc172",
                          "1.5.1-7.7.2.682", "1.5.2-7.8.1.738"});
    // Nothing is served for the promotions yet: the list has to come without them. 1614 is above
    // 999 as a number, though not as text.
    EXPECT_THAT(list(LoaderKind::forge, "1.7.10"), ElementsAre("10.13.4.1614", "10.13.4.999"));

    server.serve("/files/net/minecraftforge/forge/promotions_slim.json",
                 R"({"promos":{"1.7.10-recommended":"10.13.4.999"}})");
    EXPECT_THAT(list(LoaderKind::forge, "1.7.10"), ElementsAre("10.13.4.1614", "10.13.4.999*"));
    EXPECT_THAT(list(LoaderKind::forge, "1.7.2"), ElementsAre("10.12.2.1147"));
    EXPECT_THAT(list(LoaderKind::forge, "1.5.2"), ElementsAre("7.8.1.738"));
    EXPECT_THAT(list(LoaderKind::forge, "1.5.1"), IsEmpty());
}

TEST_F(LoaderVersions, NeoForgesTellTheirGameVersion)
{
    serve_maven_metadata("/neoforge/net/neoforged/neoforge",
                         {"20.4.80-beta", "20.4.80", "20.4", "21.0.5", "26.1.0.5", "26.1.1.2", "26.1.7", "x.1.1"});
    EXPECT_THAT(list(LoaderKind::neoforge, "1.20.4"), ElementsAre("20.4.80", "20.4.80-beta?"));
    EXPECT_THAT(list(LoaderKind::neoforge, "1.21"), ElementsAre("21.0.5"));
    EXPECT_THAT(list(LoaderKind::neoforge, "26.1"), ElementsAre("26.1.0.5"));
    EXPECT_THAT(list(LoaderKind::neoforge, "26.1.1"), ElementsAre("26.1.1.2"));
}

TEST_F(LoaderVersions, AreSortedByTheirNumbers)
{
    // "0.16.9" looks stable, but its field says otherwise and wins. The two betas have no field
    // and are judged by their "-".
    server.serve("/quilt/versions/loader/1.20",
                 R"([{"loader":{"version":"0.16.9","stable":false}}, {"loader":{"version":"0.17.0-beta.3"}},
                     {"loader":{"version":"0.16.10+build.1"}}, {"loader":{"version":"0.17.0-beta.10"}}])");
    EXPECT_THAT(list(LoaderKind::quilt, "1.20"),
                ElementsAre("0.17.0-beta.10?", "0.17.0-beta.3?", "0.16.10+build.1", "0.16.9?"));
}

TEST_F(LoaderVersions, TheCachedListServesOnlyWhenNoServiceAnswers)
{
    // With no answer and nothing cached, the error of a service comes through.
    EXPECT_FAILS(list_loader_versions(client, LoaderKind::babric, "b1.7.3", sources), ErrorCode::http, "404");

    server.serve("/mirror/babric/versions/loader/b1.7.3", R"([{"loader":{"version":"1"}}])");
    EXPECT_THAT(list(LoaderKind::babric, "b1.7.3"), ElementsAre("1"));

    // The mirror fails while version 1 is cached. That list must not be taken yet, since the
    // second service still answers.
    server.reply("/mirror/*", {.status = 500});
    server.serve("/babric/versions/loader/b1.7.3", R"([{"loader":{"version":"2"}}])");
    EXPECT_THAT(list(LoaderKind::babric, "b1.7.3"), ElementsAre("2"));

    // Both services share one cache file, so it now holds the answer of the second, version 2.
    go_down();
    EXPECT_THAT(list(LoaderKind::babric, "b1.7.3"), ElementsAre("2"));
}

} // namespace
} // namespace q7::loader
