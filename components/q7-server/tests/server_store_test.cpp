#include "q7-server/server_store.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::server {
namespace {

using test::must;

class ServerStore : public testing::Test {
protected:
    ServerInst record(std::string id, std::string created)
    {
        return {.id = std::move(id),
                .name = "A",
                .software = "vanilla",
                .mc = "1.21.1",
                .build = "1.21.1",
                .kind = "jar",
                .launch = {"-jar", "server.jar"},
                .java_major = 21,
                .memory_mb = 2048,
                .created = std::move(created),
                .source_url = "https://example.org/server.jar"};
    }

    test::TempDir home;
    DataPaths paths{home.path()};
};

TEST_F(ServerStore, ListsTheNewestFirstAndPassesOverWhatIsNoServer)
{
    must(save_server(paths, record("old", "2024-01-01T00:00:00+00:00")));
    must(save_server(paths, record("new", "2025-01-01T00:00:00.5+00:00")));
    test::write(home / "servers/empty/file", "");
    test::write(home / "servers/junk/q7-server.json", "{");
    test::write(home / "servers/moved/q7-server.json", must(json::pretty(record("new", "2026-01-01T00:00:00+00:00"))));

    std::vector<std::string> ids;
    for (const auto& server : list_servers(paths)) {
        ids.push_back(server.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"new", "old"}));
    EXPECT_FAILS(load_server(paths, "moved"), ErrorCode::parse);
    EXPECT_FAILS(load_server(paths, "empty"), ErrorCode::not_found);
    EXPECT_FAILS(load_server(paths, "../x"), ErrorCode::unsafe_path);
}

TEST_F(ServerStore, ReadsTheDefaultsAndRefusesWhatDoesNotFit)
{
    const auto without = R"({"id":"a","name":"A","software":"paper","mc":"1.21.1","build":"1","kind":"jar",
        "launch":[],"javaMajor":21,"memoryMb":1024,"eula":true,"created":"x","sourceUrl":"https://a"})";
    test::write(home / "servers/a/q7-server.json", without);
    const auto loaded = must(load_server(paths, "a/"));
    EXPECT_EQ(loaded.port, 0);
    EXPECT_TRUE(loaded.plugins.empty());
    must(save_server(paths, loaded));
    const auto saved = test::read(home / "servers/a/q7-server.json");
    EXPECT_NE(saved.find("\"javaVendor\": null"), std::string::npos);
    EXPECT_NE(saved.find("\"plugins\": []"), std::string::npos);

    std::string far = without;
    far.insert(far.size() - 1, R"(,"port":70000)");
    test::write(home / "servers/a/q7-server.json", far);
    EXPECT_FAILS(load_server(paths, "a"), ErrorCode::parse);
    test::write(home / "servers/a/q7-server.json", R"({"id":"a"})");
    EXPECT_FAILS(load_server(paths, "a"), ErrorCode::parse, "name");
}

TEST_F(ServerStore, IdsComeFromTheNameAndNeverShareAFolder)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"My Server!!", "my-server"},
        {"___", "server"},
        {"Über Café", "ber-caf"},
        {std::string(50, 'A'), std::string(40, 'a')},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(server_id_base(name), id) << name;
    }
    test::write(home / "servers/my-server-2", "a file takes the name too");
    EXPECT_EQ(must(reserve_server_dir(paths, "My Server")), "my-server");
    EXPECT_EQ(must(reserve_server_dir(paths, "my server")), "my-server-3");
}

TEST_F(ServerStore, DeletesOnlyAFolderThatHoldsARecord)
{
    test::write(home / "servers/not-mine/keep", "");
    must(delete_server_dir(paths, "not-mine"));
    EXPECT_TRUE(fs::exists(home / "servers/not-mine/keep"));
    must(save_server(paths, record("mine", "x")));
    must(delete_server_dir(paths, "mine"));
    EXPECT_FALSE(fs::exists(home / "servers/mine"));
}

} // namespace
} // namespace q7::server
