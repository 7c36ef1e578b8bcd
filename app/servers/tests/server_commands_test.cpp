/*
 * Calls the server commands by name with JSON arguments, against a test app that holds one saved
 * server, and checks what they allow in each state of it. A start under way is imitated by holding
 * a reservation in the app's own `RunningServers`, the same part that the commands consult, so no
 * Java has to run. Refusals are checked by their text, and effects by the server's files or by
 * what `host_list` reports afterwards.
 */
#include "app/servers/running_servers.hpp"
#include "app/tests/test_app.hpp"
#include "q7-server/server_store.hpp"
#include "tests/support/expect.hpp"

namespace q7::app {
namespace {

using test::must;

class ServerCommands : public TestApp {
protected:
    // Saves the record alone. The EULA is not agreed to, so a test that wants to get further into
    // `host_start` has to call `host_set_eula` first.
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

    // The reservation is kept in a member so that it lasts beyond this call, as it does while a
    // real start is being prepared.
    void mark_starting() { starting_.emplace(must(app.part<RunningServers>().reserve("my-server"))); }

private:
    std::optional<RunningServers::Reservation> starting_;
};

TEST_F(ServerCommands, NothingThatNeedsTheServerStoppedHappensWhileItStarts)
{
    mark_starting();
    // As paths, all three spellings lead to the same directory. A check that compared the raw text
    // would let `my-server/` through to the deletion while `my-server` is starting.
    for (const auto* id : {"my-server", "my-server/", "my-server//"}) {
        EXPECT_FAILS(call("host_delete", json::Object{{"id", id}}), ErrorCode::other, "stop the server before");
        EXPECT_FAILS(call("host_set_offline", json::Object{{"id", id}, {"offline", true}}), ErrorCode::other,
                     "reason=serverRunning");
    }
    EXPECT_TRUE(fs::exists(home / "servers/my-server/q7-server.json"));
    const auto rows = must(call("host_list"));
    EXPECT_EQ(rows[0]["running"].boolean(), false);
    // A reserved server counts as starting but not as running, so a guard that asked only for
    // `running` would miss it.
    EXPECT_EQ(rows[0]["starting"].boolean(), true);
    EXPECT_OK(call("host_set_eula", json::Object{{"id", "my-server"}, {"agree", true}}));

    // The stop has to understand the trailing slash too, or the start would go on.
    must(call("host_stop", json::Object{{"id", "my-server/"}}));
    EXPECT_EQ(must(call("host_list"))[0]["starting"].boolean(), false);
}

TEST_F(ServerCommands, StopAndStatusAnswerForAnIdThatNamesNoServer)
{
    // Three of these would lead out of the servers' directory if they were joined to its path, one
    // is empty, and `nobody` is well formed but unknown. For each, stopping succeeds with nothing
    // to do, and the status is an empty one, not an error.
    for (const auto* id : {"..", "", "/etc", "a/../..", "nobody"}) {
        EXPECT_OK(call("host_stop", json::Object{{"id", id}})) << id;
        const auto status = must(call("host_status", json::Object{{"id", id}}));
        EXPECT_EQ(status["running"].boolean(), false) << id;
        EXPECT_TRUE(status["pid"].is_null()) << id;
        EXPECT_EQ(status["lines"].items().size(), 0U) << id;
    }
}

TEST_F(ServerCommands, AStartThatComesOnceTheEndHasBegunRunsNothing)
{
    // Were it to reach the network, its Java would come from nowhere.
    const test::ScopedEnv nowhere[] = {{"HTTPS_PROXY", "http://127.0.0.1:9"}, {"https_proxy", std::nullopt}};
    // Without this the start would be refused for the EULA and never get as far as the check under
    // test.
    must(call("host_set_eula", json::Object{{"id", "my-server"}, {"agree", true}}));

    stop_features(app);

    // `host_start` itself succeeds and returns the number of a task. That the start was called off
    // shows only in the finished task: it is done, not failed, and carries the note `stopped`.
    const auto task = finished(must(call("host_start", json::Object{{"id", "my-server"}})).u64().value());
    EXPECT_EQ(task.state, TaskState::done) << json::compact(task.error);
    EXPECT_EQ(task.notes, Notes{"stopped"});
    EXPECT_EQ(app.part<RunningServers>().state("my-server"), ServerState::stopped);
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
    // 300 is below the smallest heap allowed and is raised to 512, not refused, unlike the Java
    // version and the vendor above.
    EXPECT_EQ(record["memoryMb"].u64(), 512);
    EXPECT_EQ(record["javaVendor"].text(), "zulu");
    // An empty vendor clears the choice, while the Java version, absent from this call, keeps the
    // 17 set before.
    record = must(call("host_set_runtime", json::Object{{"id", "my-server"}, {"vendor", ""}}));
    EXPECT_TRUE(record["javaVendor"].is_null());
    EXPECT_EQ(record["javaMajor"].u64(), 17);

    must(call("host_set_offline", json::Object{{"id", "my-server"}, {"offline", true}}));
    EXPECT_EQ(must(call("host_list"))[0]["offline"].boolean(), true);
    must(call("host_delete", json::Object{{"id", "my-server/"}}));
    EXPECT_FALSE(fs::exists(home / "servers/my-server"));
}

} // namespace
} // namespace q7::app
