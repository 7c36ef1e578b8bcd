#include "app/servers/running_servers.hpp"
#include "app/tests/test_app.hpp"
#include "q7-server/server_store.hpp"
#include "tests/support/expect.hpp"

namespace q7::app {
namespace {

using test::must;

class ServerCommands : public TestApp {
protected:
    void SetUp() override
    {
        must(server::save_server(app.paths(), {.id = "my-server",
                                               .name = "Mine",
                                               .software = "paper",
                                               .mc = "1.21.1",
                                               .kind = "jar",
                                               .java_major = 21,
                                               .memory_mb = 2048,
                                               .created = server::creation_time()}));
    }

    void mark_running() { must(app.part<RunningServers>().reserve("my-server")); }
};

TEST_F(ServerCommands, NothingThatNeedsTheServerStoppedHappensWhileItRuns)
{
    mark_running();
    for (const auto* id : {"my-server", "my-server/", "my-server//"}) {
        EXPECT_FAILS(call("host_delete", json::Object{{"id", id}}), ErrorCode::other, "stop the server before");
        EXPECT_FAILS(call("host_set_offline", json::Object{{"id", id}, {"offline", true}}), ErrorCode::other,
                     "reason=serverRunning");
    }
    EXPECT_TRUE(fs::exists(home / "servers/my-server/q7-server.json"));
    const auto rows = must(call("host_list"));
    EXPECT_TRUE(rows[0]["running"].boolean());
    EXPECT_OK(call("host_set_eula", json::Object{{"id", "my-server"}, {"agree", true}}));
}

TEST_F(ServerCommands, ChangesTheSettingsThatAreAllowed)
{
    EXPECT_FAILS(call("host_start", json::Object{{"id", "my-server"}}), ErrorCode::other, "reason=eula");
    EXPECT_FAILS(call("host_set_runtime", json::Object{{"id", "my-server"}, {"javaMajor", 18}}), ErrorCode::other,
                 "java=18");
    EXPECT_FAILS(call("host_set_runtime", json::Object{{"id", "my-server"}, {"vendor", "temurin"}}), ErrorCode::other,
                 "vendor=temurin");
    auto record =
        must(call("host_set_runtime",
                  json::Object{{"id", "my-server"}, {"vendor", "zulu"}, {"memoryMb", 300}, {"javaMajor", 17}}));
    EXPECT_EQ(record["memoryMb"].u64(), 512);
    EXPECT_EQ(record["javaVendor"].text(), "zulu");
    record = must(call("host_set_runtime", json::Object{{"id", "my-server"}, {"vendor", ""}}));
    EXPECT_TRUE(record["javaVendor"].is_null());
    EXPECT_EQ(record["javaMajor"].u64(), 17);

    must(call("host_set_offline", json::Object{{"id", "my-server"}, {"offline", true}}));
    EXPECT_TRUE(must(call("host_list"))[0]["offline"].boolean());
    must(call("host_delete", json::Object{{"id", "my-server/"}}));
    EXPECT_FALSE(fs::exists(home / "servers/my-server"));
}

} // namespace
} // namespace q7::app
