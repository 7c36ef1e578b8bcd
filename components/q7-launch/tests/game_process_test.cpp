/*
 * Starts real process trees and checks the log they leave, how they end and what remains of them.
 * `play` starts a script, and `wait_until_up` holds the test until a start milestone is seen,
 * which the scripts cause by printing "Sound engine started". Tests whose script first sets a trap
 * or starts children need that wait, since a signal sent earlier would meet a half-built tree.
 * `session_of` then shows which processes are left.
 */
#include "q7-launch/game_watch.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-os/process_table.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

namespace q7::launch {
namespace {

/// The game is a shell script, in a folder where "./java" is a shell too.
class Game : public testing::Test {
protected:
    // The script's path goes in front of `args`, so the shell runs it and sees the first of `args`
    // as $1. The file in "natives" gives the run folder contents whose removal can be checked.
    GameProcess play(const std::string& script, std::vector<std::string> args = {})
    {
        test::must(os::create_symlink("/bin/sh", dir / "java"));
        test::write(start.run_dir / "natives/a.so", "");
        args.insert(args.begin(), test::write(dir / "game.sh", script));
        start.command = {"/bin/sh", std::move(args), dir.path()};
        return test::must(spawn_game_process(start, {}));
    }

    static void wait_until_up(const GameProcess& game)
    {
        ASSERT_TRUE(test::eventually([&] { return game.milestone().has_value(); }));
    }

    // The game leads a session of its own, whose id equals its pid. Its descendants can therefore
    // be found even after the game itself has ended.
    static std::vector<os::ProcessInfo> session_of(os::Pid game)
    {
        auto processes = os::list_processes();
        std::erase_if(processes, [&](const auto& process) { return process.session != game; });
        return processes;
    }

    test::TempDir dir;
    GameStart start{{}, dir / "game.log", dir / "run"};
    // Grace and window search are over almost at once, but termination gets a full minute, so that
    // a slow machine doesn't turn an expected exit code of 143 into a kill with 137.
    const CloseTimes impatient{.grace = 1ms, .window_search = 1ms, .termination = 1min};
};

TEST_F(Game, ItsOutputIsLoggedWithoutItsToken)
{
    // The oldest versions take the session bare, and some print it.
    start.secrets = {"secret"};
    // The raw string needs the delimiter "sh" because the script itself contains a parenthesis
    // followed by a quote. \377 is not valid UTF-8 and has to be logged as U+FFFD, and "last" has
    // no line end, so the echo continues its line.
    auto game = play(R"sh(printf 'out\377\r\nlast'; echo "(Session ID is token:$2:id)"; echo 'Sound engine started' >&2;
                          exit 3)sh",
                     {"Steve", "secret", "--accessToken", "secret", "--session", "token:secret:id", "--demo"});
    const auto exit = test::must(wait_game_exit(game, {}));
    EXPECT_EQ(exit.code, 3);
    EXPECT_FALSE(exit.killed);
    EXPECT_EQ(game.milestone()->kind, StartMilestone::Kind::log);
    EXPECT_FALSE(os::path_exists(start.run_dir));

    const auto log = test::read(start.log_file);
    // In the command line the whole value after --session is masked, while in the output just the
    // secret within "token:secret:id" is replaced.
    EXPECT_THAT(log, testing::StartsWith("# /bin/sh "));
    for (const char* piece : {" Steve <token> --accessToken <token> --session <token> --demo\n", "\nout\uFFFD\n",
                              "\nlast(Session ID is token:<token>:id)\n", "\n[err] Sound engine started\n"}) {
        EXPECT_THAT(log, testing::HasSubstr(piece));
    }
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("secret")));
}

TEST_F(Game, AMissingJavaLeavesNothingBehind)
{
    // The run folder exists before the failed start, which has to remove it too.
    test::write(start.run_dir / "a.so", "");
    start.command = {dir / "none"};
    EXPECT_FAILS(spawn_game_process(start, {}), ErrorCode::process, "can't start Java: ");
    EXPECT_FALSE(os::path_exists(start.run_dir));
}

TEST_F(Game, ALeftoverJavaIsWaitedForButABrowserIsNot)
{
    // The script ends at once and leaves two background processes: `tail` in the role of a
    // browser, and a "java" that has a child. The redirection keeps `tail` from holding the game's
    // output open.
    auto game = play(R"(tail -f /dev/null >/dev/null 2>&1 &
                        ./java -c 'sleep 600 & echo Sound engine started; wait' &)");
    wait_until_up(game);
    ASSERT_EQ(game.child().wait({}), 0);
    EXPECT_FALSE(watch_game(game, os::Wait::at_most(10ms)));

    // The code is that of the first process, which ended by itself, so `killed` is false even
    // though the leftover Java had to be closed.
    const auto exit = test::must(close_game_gracefully(game, impatient, {}));
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(exit.killed);
    EXPECT_TRUE(test::eventually([&] {
        const auto left = session_of(game.pid());
        return left.size() == 1 && left.front().name == "tail";
    }));
    // Nothing that counts as the game is left to kill. The signal to the session then cleans up
    // `tail`.
    EXPECT_EQ(kill_process_tree(game), 0U);
    game.child().signal(os::Signal::kill, os::Reach::session);
}

TEST_F(Game, OneWithoutAWindowIsTerminated)
{
    // `exec` puts `sleep` in the shell's place, so the signal reaches it directly. 143 is 128 plus
    // 15, the number of SIGTERM.
    auto game = play("exec sleep 600");
    const auto exit = test::must(close_game_gracefully(game, impatient, {}));
    EXPECT_EQ(exit.code, 143);
    EXPECT_TRUE(exit.killed);
}

TEST_F(Game, OneThatIgnoresThatIsKilled)
{
    // An ignored signal stays ignored across `exec`, so `sleep` doesn't react to SIGTERM either.
    // 137 is 128 plus 9, the number of SIGKILL.
    auto game = play("trap '' TERM; echo Sound engine started; exec sleep 600");
    wait_until_up(game);
    EXPECT_EQ(test::must(close_game_gracefully(game, {1ms, 1ms, 1ms}, {})).code, 137);
}

TEST_F(Game, StoppingTheTreeEndsAll)
{
    auto game = play("./java -c 'sleep 600 & echo Sound engine started; wait' & wait");
    wait_until_up(game);
    EXPECT_TRUE(stop_game_tree(game).killed);
    EXPECT_TRUE(test::eventually([&] { return session_of(game.pid()).empty(); }));
}

TEST_F(Game, OutlivesTheLauncher)
{
    // With the stop already requested, the wait returns without an exit. The inner block then
    // destroys the `GameProcess`, which must neither end the game nor remove its run folder, so
    // `pid` is kept outside for the check and the final kill.
    std::stop_source quit;
    quit.request_stop();
    os::Pid pid = 0;
    {
        auto game = play("exec sleep 600");
        pid = game.pid();
        EXPECT_FALSE(wait_game_exit(game, quit.get_token()));
    }
    EXPECT_EQ(session_of(pid).size(), 1U);
    EXPECT_TRUE(os::path_exists(start.run_dir));
    os::signal_process(pid, os::Signal::kill);
}

} // namespace
} // namespace q7::launch
