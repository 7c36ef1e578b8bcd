/*
 * Runs real `sh` scripts in place of a game server to check how an id goes from stopped to
 * starting to running and back. A start has two steps: `reserve` claims the id, and `start` uses
 * up that claim to launch the command, so a stop can also land between the two. Output comes back
 * through `status` and through a console log in a temporary directory. The scripts run at their
 * own pace, so the tests poll for what they expect instead of assuming it.
 */
#include "app/servers/running_servers.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <algorithm>
#include <csignal>

namespace q7::app {
namespace {

using test::must;

os::Command shell(std::string script)
{
    return {.program = "sh", .args = {"-c", std::move(script)}};
}

class Servers : public testing::Test {
protected:
    // Does both steps of a start at once and returns the pid, which can be looked up under
    // `/proc`. Each id logs to a file of its own.
    std::uint32_t start(const std::string& id, std::string script)
    {
        return must(servers.start(must(servers.reserve(id)),
                                  {.command = shell(std::move(script)), .console_log = dir / (id + ".log")}));
    }

    void until(const std::function<bool()>& condition)
    {
        // Polls every 10 ms for up to 20 s. On a timeout `ASSERT_LT` marks the test as failed and
        // returns from this helper only.
        const auto deadline = Clock::now() + 20s;
        while (!condition()) {
            ASSERT_LT(Clock::now(), deadline);
            std::this_thread::sleep_for(10ms);
        }
    }

    // Declared before `servers` and so destroyed after it: the directory of the logs is still
    // there while `servers` is torn down.
    test::TempDir dir;
    RunningServers servers;
};

TEST_F(Servers, OneIdHasOneProcessHoweverManyStart)
{
    std::atomic<int> started = 0;
    // The script blocks on `read`, so the winner still holds the id when the slowest caller tries.
    // A script that ended at once could let a second caller in.
    parallel_for(8, 8, [&](std::size_t) {
        if (auto reserved = servers.reserve("a")) {
            ++started;
            EXPECT_OK(
                servers.start(std::move(*reserved), {.command = shell("read -r line"), .console_log = dir / "a.log"}));
        }
    });
    EXPECT_EQ(started, 1);
    EXPECT_FAILS(servers.reserve("a"), ErrorCode::other, "already running");
    servers.stop("a", 10s);
    EXPECT_FALSE(servers.is_running("a"));
}

TEST_F(Servers, AStopOrTheEndCallsOffAStartBeforeItsJavaRuns)
{
    const auto started = dir / "started";
    // The script creates a file as its first act, so a missing file proves that it never ran.
    const auto command = shell("touch '" + started.native() + "'; read -r line");
    const auto earlier_log = test::write(dir / "earlier.log", "earlier\n");
    for (const bool at_the_end : {false, true}) {
        auto reserved = must(servers.reserve("a"));
        EXPECT_EQ(servers.state("a"), ServerState::starting);
        EXPECT_FALSE(servers.is_running("a"));
        EXPECT_FAILS(servers.reserve("a"), ErrorCode::other, "already running");
        EXPECT_FAILS(servers.send_line("a", "x"), ErrorCode::other, "not running");
        // With nothing launched yet, the lines come from the log passed in.
        EXPECT_EQ(servers.status("a", earlier_log).lines, std::vector<std::string>{"earlier"});

        const auto token = reserved.called_off();
        if (at_the_end) {
            servers.stop_all(10s);
        } else {
            servers.stop("a", 10s);
        }
        EXPECT_TRUE(token.stop_requested());
        EXPECT_EQ(servers.state("a"), ServerState::stopped);
        EXPECT_FALSE(servers.any_running());
        // A reservation that was called off stays useless even after the id is stopped again:
        // `start` refuses it before it creates the log or runs the script.
        EXPECT_FAILS(servers.start(std::move(reserved), {.command = command, .console_log = dir / "a.log"}),
                     ErrorCode::other, "stopped");
        EXPECT_FALSE(fs::exists(started));
        EXPECT_FALSE(fs::exists(dir / "a.log"));
    }

    // A start called off makes way for the next, which its leftovers leave alone.
    std::optional stale(must(servers.reserve("a")));
    servers.stop("a", 10s);
    auto next = must(servers.reserve("a"));
    // Dropping the old reservation must not free the id, which now belongs to `next`. Were it
    // freed by name alone, the state would fall back to stopped.
    stale.reset();
    EXPECT_EQ(servers.state("a"), ServerState::starting);
    must(servers.start(std::move(next), {.command = command, .console_log = dir / "a.log"}));
    EXPECT_TRUE(servers.is_running("a"));
    servers.stop("a", 10s);
}

TEST_F(Servers, KillsTheWholeGroupOfADeafServerAndReapsIt)
{
    // An ignored signal stays ignored in child processes, so neither the shell nor its `sleep 600`
    // reacts to TERM, and the script never reads a stop word. `echo $!` prints the pid of the
    // helper.
    const auto pid = start("deaf", "trap '' TERM; sleep 600 & echo $!; while :; do sleep 1; done");
    until([&] { return !servers.status("deaf", {}).lines.empty(); });
    const auto helper = std::stoi(servers.status("deaf", {}).lines.front());
    servers.stop("deaf", 200ms);
    EXPECT_FALSE(servers.is_running("deaf"));
    // A dead process that nobody has waited for keeps its `/proc` entry, so a missing entry shows
    // that it was reaped.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
    // The helper was not ours to reap: it only has to die.
    until([&] {
        const auto stat = os::read_file("/proc/" + std::to_string(helper) + "/stat");
        // In `stat` the state follows the command name in parentheses, and Z is a zombie: dead,
        // but not yet reaped by its new parent.
        return !stat || stat->find(") Z ") != std::string::npos;
    });
}

TEST_F(Servers, StopsByTheStopWordAndKeepsTheLastLines)
{
    start("a", "i=0; while [ $i -lt 600 ]; do i=$((i+1)); printf 'line %s\\r\\n' $i; done;"
               "read -r word; echo \"got $word\"");
    until([&] { return servers.status("a", {}).lines.size() == ConsoleLines::limit; });
    servers.stop("a", 10s);
    const auto status = servers.status("a", {});
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.pid, std::nullopt);
    ASSERT_EQ(status.lines.size(), ConsoleLines::limit);
    EXPECT_EQ(status.lines.back(), "got stop");
    EXPECT_EQ(status.lines.front(), "line 102");
    const auto log = test::read(dir / "a.log");
    EXPECT_EQ(std::ranges::count(log, '\n'), 601);
    EXPECT_EQ(log.find('\r'), std::string::npos);
}

TEST_F(Servers, SendsOneCleanLineAndTellsWhenNoneRuns)
{
    start("a", "read -r line; echo \"${#line} $line\" | cut -c1-20; read -r x");
    must(servers.send_line("a", std::string("ab\r\nc") + std::string(1500, 'x')));
    until([&] { return !servers.status("a", {}).lines.empty(); });
    // The line break is taken out and the rest cut to 1000 characters, so the script sees one
    // line. `cut` then leaves 20 characters: `1000 `, `abc` and twelve x.
    EXPECT_EQ(servers.status("a", {}).lines.front(), "1000 abcxxxxxxxxxxxx");
    EXPECT_FAILS(servers.send_line("b", "x"), ErrorCode::other, "id=b");
    servers.stop("a", 10s);
    EXPECT_FAILS(servers.send_line("a", "x"), ErrorCode::other, "not running");

    test::write(dir / "old.log", "one\r\ntwo\n");
    EXPECT_EQ(servers.status("old", dir / "old.log").lines, (std::vector<std::string>{"one", "two"}));
}

} // namespace
} // namespace q7::app
