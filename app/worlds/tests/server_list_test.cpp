/*
 * Drives the server and world commands through the command table, to check that concurrent edits
 * of a shared list are all kept and that a running game blocks changes.
 */
#include "app/play/running_games.hpp"
#include "app/tests/test_app.hpp"
#include "q7-base/threads.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

using test::must;

class ServerLists : public TestApp {
protected:
    Result<json::Value> add(const std::string& id, const std::string& ip)
    {
        // The blank name makes add_server fall back to its default, which the first test looks
        // for.
        return call("add_server", json::Object{{"id", id}, {"name", " "}, {"ip", ip}});
    }
};

TEST_F(ServerLists, OverlappingEditsOfASharedListReachEveryInstance)
{
    for (const auto* name : {"a", "b"}) {
        must(app.instances().create({.name = name, .mc = "1.20.1", .shared = {.servers = true}}));
    }
    // Even numbers go to "a" and odd ones to "b", four each, yet both must end with all eight. An
    // edit that worked on a stale copy would lose another's server.
    parallel_for(8, 8, [&](std::size_t n) { EXPECT_OK(add(n % 2 == 0 ? "a" : "b", "host" + std::to_string(n))); });
    for (const auto rows = must(call("my_servers")); const auto& row : rows.items()) {
        EXPECT_EQ(row["servers"].items().size(), 8);
        EXPECT_EQ(row["servers"][0]["name"].text(), "Minecraft Server");
    }
}

TEST_F(ServerLists, NothingChangesUnderARunningGame)
{
    must(app.instances().create({.name = "a", .mc = "1.20.1"}));
    app.part<RunningGames>().add("a");
    // Neither the address nor the instance is valid here, and the address is judged first.
    EXPECT_FAILS(add("none", " x"), ErrorCode::other, "reason=badAddress");
    EXPECT_FAILS(add("none", "x"), ErrorCode::not_found, "instance not found");
    // The trailing slash is normalized away, so this id still meets the running game "a".
    EXPECT_FAILS(add("a/", "x"), ErrorCode::other, "reason=gameRunning");
    for (const auto* command : {"backup_world", "restore_world", "delete_world"}) {
        EXPECT_FAILS(call(command, json::Object{{"id", "a"}, {"dir", "w"}, {"file", "w"}}), ErrorCode::other,
                     "reason=gameRunning");
    }
}

} // namespace
} // namespace q7::app
