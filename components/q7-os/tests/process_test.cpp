/*
 * Starts real programs, mostly small bash scripts, and checks how they are run, waited for,
 * signalled and found again. The first tests use `run` and `run_logged`, which see a command
 * through to its end; the `Child` tests hold the process and its pipes themselves. The later ones
 * look for processes by the folder they use, and check the locale chosen for Java. Many scripts
 * end in a long sleep, so a missed signal shows up as a hang or a live process.
 */
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-os/process.hpp"
#include "q7-os/process_table.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

namespace q7::os {
namespace {

Command shell(std::string script)
{
    return {.program = "bash", .args = {"-c", std::move(script)}};
}

// A session keeps its id after its leader has gone, so this also finds what an ended child left
// running.
bool session_has_members(Pid session)
{
    return std::ranges::any_of(list_processes(), [&](const auto& process) { return process.session == session; });
}

TEST(Process, RunsWithItsFolderEnvironmentAndLiteralArguments)
{
    const test::TempDir temp;
    // Set for this process only: the script prints it as empty.
    set_private_env("WEBKIT_ONLY", "1");
    const test::ScopedEnv inherited("INHERITED", "no");
    const auto finished =
        run({.program = "bash",
             .args = {"-c", R"(echo "$(pwd -P) $GIVEN$WEBKIT_ONLY${INHERITED-} $0"; echo bad >&2; exit 3)", "$(x) *"},
             .dir = temp.path(),
             .env = {{"GIVEN", "yes"}},
             .unset = {"INHERITED"}},
            {})
            .value();
    EXPECT_EQ(finished.exit_code, 3);
    EXPECT_EQ(finished.out, real_path(temp.path()).native() + " yes $(x) *\n");
    EXPECT_EQ(finished.err, "bad\n");
}

TEST(Process, InheritsNeitherDescriptorsNorIgnoredSignals)
{
    // `dup2` leaves close-on-exec off, so this descriptor would reach the child unless starting it
    // takes care of that.
    const Descriptor careless(::dup2(STDERR_FILENO, 77));
    // An ignored signal stays ignored across exec. The shell below can only die of SIGPIPE if the
    // default was put back.
    std::ignore = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(run(shell("test -e /proc/self/fd/77"), {})->exit_code, 1);
    EXPECT_EQ(run(shell("kill -PIPE $$"), {})->exit_code, 128 + SIGPIPE);
}

TEST(Process, CapturesMoreThanAPipeHoldsAndDoesNotWaitForLeftovers)
{
    // The output is far larger than the usual 64 KiB pipe, so it has to be drained while the shell
    // runs. The sleep keeps the pipe open, so waiting for its end would take ten minutes.
    const auto finished = run(shell("head -c 300000 /dev/zero >&2; sleep 600 & echo $!"), {}).value();
    EXPECT_EQ(finished.err.size(), 300'000U);
    // Success shows that the leftover still ran, and also clears it away.
    EXPECT_TRUE(signal_process(std::stoi(finished.out), Signal::kill));
}

TEST(Process, FailsWhenItCannotStartTimesOutOrIsStopped)
{
    EXPECT_EQ(run({.program = "/no/such/java"}, {}).error().code, ErrorCode::process);

    // Output without end must not keep the time limit from being noticed.
    const auto late = run(shell("yes"), Wait::at_most(30ms)).error();
    EXPECT_EQ(late.code, ErrorCode::process);
    EXPECT_EQ(late.message, "timed out");

    // The destructor of `jthread` asks for the stop and joins, so the end of the test is what ends
    // the sleep.
    const std::jthread stopped([](const std::stop_token& stop) {
        EXPECT_TRUE(failed_with(run(shell("sleep 600"), {.stop = stop}), std::errc::operation_canceled));
    });
}

TEST(Process, LogsBothStreamsToOneFile)
{
    const test::TempDir temp;
    EXPECT_EQ(run_logged(shell("echo a; echo b >&2; echo c"), temp.path() / "log", {}), 0);
    EXPECT_EQ(read_file(temp.path() / "log"), "a\nb\nc\n");
}

TEST(Child, TalksThroughPipesAndAFullOneCannotBlock)
{
    auto child = Child::spawn(shell("read -r line; echo \"got $line\"; sleep 600"),
                              {.input = Input::pipe, .output = Output::merged_pipe})
                     .value();
    auto in = child.take_stdin();
    auto out = child.take_stdout();
    ASSERT_OK(in.write("stop\n", {}));
    EXPECT_EQ(out.read_line({}).value(), "got stop");
    // The script reads one line and no more, so the pipe fills up and the rest can only time out.
    EXPECT_TRUE(failed_with(in.write(std::string(2'000'000, 'x'), Wait::at_most(20ms)), std::errc::timed_out));
    EXPECT_EQ(child.wait(Wait::at_most(1ms)), std::nullopt);

    // The shell is waiting for its sleep, and both hold the output. The whole group has to go for
    // the read below to reach the end.
    child.signal(Signal::terminate, Reach::group);
    EXPECT_EQ(child.wait({}), 128 + SIGTERM);
    EXPECT_EQ(out.read_line({}).value(), std::nullopt);
}

TEST(Child, ItsSessionReachesWhatItLeftInOtherGroups)
{
    // With `set -m` a background job gets a process group of its own, out of reach of a signal to
    // the shell's group.
    auto child = Child::spawn(shell("set -m; sleep 600 &"), {.output = Output::merged_pipe}).value();
    auto out = child.take_stdout();
    EXPECT_EQ(child.wait({}), 0);
    EXPECT_TRUE(session_has_members(child.pid()));
    child.signal(Signal::kill, Reach::session);
    // The end of the output comes only when the sleep, its last holder, is dead.
    EXPECT_EQ(out.read_some({}), "");
}

TEST(Child, DiesWithItsOwnerUnlessDetached)
{
    for (const bool detached : {false, true}) {
        // The child object is destroyed when the lambda returns; only the id gets out.
        const Pid pid = [&] {
            auto child = Child::spawn({.program = "sleep", .args = {"600"}}).value();
            if (detached) {
                child.detach();
            }
            return child.pid();
        }();
        // The signal finds a process only if it was detached, and then ends it too.
        EXPECT_EQ(signal_process(pid, Signal::kill), detached);
    }
}

TEST(ProcessTable, AFolderIsInUseWhileAProgramRunsFromIt)
{
    const test::TempDir temp;
    const auto runtime = temp.path() / "runtime";
    // A copy of the program, so that the running file itself lies in the folder.
    ASSERT_OK(copy_regular_file("/bin/sleep", runtime / "bin/sleep"));
    ASSERT_OK(os::create_symlink(runtime, temp.path() / "link"));
    EXPECT_FALSE(folder_in_use(runtime));

    auto child = Child::spawn({.program = runtime / "bin/sleep", .args = {"600"}}).value();
    // Asked through a link, while the process was started by the real path.
    EXPECT_TRUE(folder_in_use(temp.path() / "link"));
    // "bi" is only the beginning of the name "bin", not a folder above the program.
    EXPECT_FALSE(folder_in_use(runtime / "bi"));
    child.signal(Signal::kill, Reach::process);
    // Waits until the process is really gone before asking again.
    child.wait({});
    EXPECT_FALSE(folder_in_use(runtime));
}

TEST(ProcessTable, AFolderIsInUseWhileAnotherProcessWorksInIt)
{
    const test::TempDir temp;
    const auto game = temp.path() / "game";
    // This process's own use counts for nothing: the launcher has its database mapped.
    const int database = ::open(test::write(game / "app.db", "x").c_str(), O_RDONLY);
    void* const mapped = ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, database, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    EXPECT_FALSE(folder_in_use(game));

    ASSERT_OK(create_dirs(game / "saves"));
    // The program lies elsewhere; only its working folder ties it to the game.
    auto child = Child::spawn({.program = "sleep", .args = {"600"}, .dir = game / "saves"}).value();
    EXPECT_TRUE(folder_in_use(temp.path()));
    EXPECT_FALSE(folder_in_use(temp.path() / "gam"));
    const auto users = processes_using(game);
    // Just the sleep: this process maps a file there as well but is not counted.
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].pid, child.pid());
    EXPECT_FALSE(runs_java(users[0]));
    EXPECT_TRUE(java_processes_using(game).empty());
    child.signal(Signal::kill, Reach::process);
    child.wait({});
    EXPECT_TRUE(processes_using(game).empty());
    ::munmap(mapped, 1);
    ::close(database);
}

TEST(JavaLocale, IsForcedOnlyForNonAsciiTextWithoutAWorkingUtf8Locale)
{
    const auto locale_for = [](const char* dir, const char* locale) {
        return with_java_locale({.program = "java", .dir = dir, .env = {{"LC_ALL", locale}}}).env.at("LC_ALL");
    };
    EXPECT_EQ(locale_for("/home/steve", "C"), "C");
    EXPECT_EQ(locale_for("/home/Đức", "C"), "C.UTF-8");
    // The name promises UTF-8, but no such locale exists, so it has to be replaced.
    EXPECT_EQ(locale_for("/home/Đức", "xx_XX.UTF-8"), "C.UTF-8");
    // A working UTF-8 locale is kept as it was spelled.
    EXPECT_EQ(locale_for("/home/Đức", "C.utf8"), "C.utf8");
}

} // namespace
} // namespace q7::os
