/*
 * Starts child processes, waits for them, signals them and collects their output. All knowledge of
 * a child's end goes through `State::reap`, which collects the exit status once under a lock and
 * remembers it, so `try_wait`, `wait` and the destructor agree. The two run functions build on
 * `Child`: both wait until the end or the limit and kill the group at the limit, and `run` also
 * reads both pipes meanwhile.
 */
#include "q7-os/process.hpp"

#include "q7-base/units.hpp"
#include "q7-os/process_table.hpp"
#include "q7-os/spawn.hpp"
#include "q7-os/syscall.hpp"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace q7::os {
namespace {

constexpr int signal_exit_base = 128;
/// For a child that something else in the process has reaped.
constexpr int unknown_exit_code = -1;
/// How often the end is looked for on a kernel without process descriptors.
constexpr auto exit_poll_interval = 20ms;

int exit_code_of(int status)
{
    // Death by signal 9 gives 128 + 9 = 137.
    return WIFSIGNALED(status) ? signal_exit_base + WTERMSIG(status) : WEXITSTATUS(status);
}

/// Keeps what a stream delivers, up to a limit past which it is only drained.
class Capture {
public:
    explicit Capture(Stream stream) : stream_(std::move(stream)) {}

    /// Until the stream ends or `wait` does.
    void drain(const Wait& wait)
    {
        constexpr std::size_t limit = 16 * MiB;
        for (auto piece = stream_.read_some(wait); piece && !piece->empty(); piece = stream_.read_some(wait)) {
            // Near the limit only the part that fits is kept: with 10 bytes of room, a piece of
            // 4096 adds 10 and later ones add 0. Reading goes on regardless, as a child blocks
            // once its pipe is full.
            text_.append(*piece, 0, limit - text_.size());
        }
    }

    std::string take() { return std::move(text_); }

private:
    Stream stream_;
    std::string text_;
};

Result<int> wait_or_kill(Child& child, const Wait& wait)
{
    if (const auto code = child.wait(wait)) {
        return *code;
    }
    // The kill comes before the check for a stop, since that check may return at once. What is
    // left after it is a time-out.
    child.kill_and_wait();
    TRY(check_stop(wait.stop));
    return as_process_error(system_failure(std::errc::timed_out));
}

} // namespace

struct Child::State {
    // When the kernel refuses the descriptor, `end` is made from -1 and `wait` falls back to
    // polling.
    explicit State(Spawned started)
        : process(std::move(started)), end(static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0)))
    {
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    ~State()
    {
        if (reap()) {
            return;
        }
        // The id is captured by value, because the detached thread outlives this object. It waits
        // so that a detached child does not remain a zombie when it ends.
        const auto await_end = [pid = process.pid] { uninterrupted([pid] { return ::waitpid(pid, nullptr, 0); }); };
        if (detached) {
            std::thread(await_end).detach();
        } else {
            // A negative id addresses the whole group.
            signal_process(-process.pid, Signal::kill);
            await_end();
        }
    }

    std::optional<int> reap()
    {
        const std::lock_guard lock(mutex);
        if (!exit_code) {
            int status = 0;
            // 0 means that the child still runs and leaves `exit_code` unset. Once set, the code
            // is never asked for again, as the id may then be in use elsewhere.
            if (const auto reaped = ::waitpid(process.pid, &status, WNOHANG); reaped != 0) {
                exit_code = reaped == process.pid ? exit_code_of(status) : unknown_exit_code;
            }
        }
        return exit_code;
    }

    Spawned process;
    /// Becomes readable when the process ends.
    Descriptor end;
    /// Held while reaping and signalling: once reaped, the id may be another process's.
    std::mutex mutex;
    std::optional<int> exit_code;
    bool detached = false;
};

Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;
Child::~Child() = default;

Result<Child> Child::spawn(const Command& command, const Stdio& stdio)
{
    auto spawned = TRY(spawn_process(command, stdio));
    return Child(std::make_unique<State>(std::move(spawned)));
}

Pid Child::pid() const
{
    return state_->process.pid;
}

Stream Child::take_stdin()
{
    return Stream(std::move(state_->process.in));
}

Stream Child::take_stdout()
{
    return Stream(std::move(state_->process.out));
}

Stream Child::take_stderr()
{
    return Stream(std::move(state_->process.err));
}

std::optional<int> Child::try_wait()
{
    return state_->reap();
}

std::optional<int> Child::wait(const Wait& wait)
{
    while (!try_wait() && wait.check()) {
        auto slice = wait;
        if (!state_->end) {
            // Without a descriptor nothing announces the end, so each turn lasts at most 20 ms
            // before the child is looked at again.
            slice.deadline = std::min(wait.deadline, Clock::now() + exit_poll_interval);
        }
        std::ignore = wait_until_ready({state_->end.get()}, Ready::to_read, slice);
    }
    // Looks once more, so that an end that coincides with the limit still counts.
    return try_wait();
}

void Child::signal(Signal signal, Reach reach)
{
    const std::lock_guard lock(state_->mutex);
    if (reach == Reach::process) {
        // A child already reaped is not signalled. The group below is signalled even then, since
        // its number stays taken while a process is left in it.
        if (!state_->exit_code) {
            signal_process(pid(), signal);
        }
        return;
    }
    signal_process(-pid(), signal);
    if (reach == Reach::session) {
        for (const auto& process : list_processes()) {
            // Members of the child's own group have just had the signal, so only the session's
            // other groups are left.
            if (process.session == pid() && process.group != pid()) {
                signal_process(process.pid, signal);
            }
        }
    }
}

int Child::kill_and_wait(Reach reach)
{
    signal(Signal::kill, reach);
    return wait({}).value_or(unknown_exit_code);
}

void Child::detach()
{
    state_->detached = true;
}

Result<Finished> run(const Command& command, const Wait& wait)
{
    auto child = TRY(Child::spawn(command, {.output = Output::pipes}));
    Capture out(child.take_stdout());
    Capture err(child.take_stderr());
    Result<int> exit_code;
    {
        // Both pipes are read at the same time: read one after the other, a child that fills the
        // second would block and never end. Leaving the block stops and joins both readers, so the
        // drains below have the captures to themselves.
        const std::jthread out_reader([&](const std::stop_token& stop) { out.drain({.stop = stop}); });
        const std::jthread err_reader([&](const std::stop_token& stop) { err.drain({.stop = stop}); });
        exit_code = wait_or_kill(child, wait);
    }
    // An error leaves only here, after the readers are done.
    const int code = TRY(std::move(exit_code));
    // All that the child printed is in the pipes by now, but a process that it left behind may hold them open.
    constexpr auto leftover_grace = 500ms;
    out.drain(Wait::at_most(leftover_grace));
    err.drain(Wait::at_most(leftover_grace));
    return Finished{.exit_code = code, .out = out.take(), .err = err.take()};
}

Result<int> run_logged(const Command& command, const fs::path& log, const Wait& wait)
{
    auto child = TRY(Child::spawn(command, {.output = Output::file, .file = log}));
    return wait_or_kill(child, wait);
}

Result<void> open_with_desktop(const std::string& target)
{
    // Detached at once, so that the end of the temporary `Child` does not kill it.
    TRY(Child::spawn({.program = "xdg-open", .args = {target}})).detach();
    return {};
}

} // namespace q7::os
