/*
 * Starts child programs with `posix_spawn`. `spawn_process` builds the arguments and variables,
 * lets `connect_streams` record the wiring of the standard streams in a `SpawnPlan`, and then
 * calls `start`. File actions run in the child in the order they were added, so the order of calls
 * on the plan matters. Our pipe ends leave in `Spawned`; the child's ends stay open in the plan
 * until it is destroyed.
 */
#include "q7-os/spawn.hpp"

#include "q7-os/files.hpp"
#include "q7-os/syscall.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace q7::os {
namespace {

/// How the child is set up between the fork and the program's start.
class SpawnPlan {
public:
    SpawnPlan()
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // The set serves twice: empty as the child's signal mask, then full as the signals put
        // back to their defaults. Without the second, a SIGPIPE ignored by `Stream::write` would
        // stay ignored in the child. The new session makes the child's pid its group id too, so a
        // negative pid reaches the whole group.
        sigset_t signals;
        ::sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes_, &signals);
        ::sigfillset(&signals);
        ::posix_spawnattr_setsigdefault(&attributes_, &signals);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
    ~SpawnPlan()
    {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }

    // Opened for both directions, so it suits input and output alike.
    void to_null(int stream) { ::posix_spawn_file_actions_addopen(&actions_, stream, "/dev/null", O_RDWR, 0); }

    // Copies whatever standard output refers to at that point, so output must be wired before this
    // is called.
    void join_errors_to_output() { ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO); }

    Result<void> to_file(int stream, const fs::path& path)
    {
        // The file is opened here rather than in the child, so a failure is reported with its path
        // before anything starts. Close-on-exec applies to this descriptor, not to the copy `dup2`
        // makes.
        constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
        hand_over(TRY(owned(::open(path.c_str(), flags, mode_default), path)), stream);
        return {};
    }

    /// Gives our end.
    Result<Descriptor> to_pipe(int stream)
    {
        std::array<int, 2> ends{};
        // Close-on-exec from the outset keeps both ends out of a child that another thread starts
        // at the same moment.
        if (::pipe2(ends.data(), O_CLOEXEC) == -1) {
            return as_process_error(last_failure());
        }
        const auto [reading, writing] = ends;
        const bool child_reads = stream == STDIN_FILENO;
        // For standard input we keep the writing end, for the others the reading end. Only our end
        // becomes non-blocking; the child's stays blocking, as ordinary programs expect.
        Descriptor ours(child_reads ? writing : reading);
        hand_over(Descriptor(child_reads ? reading : writing), stream);
        ::fcntl(ours.get(), F_SETFL, O_NONBLOCK);
        return ours;
    }

    // Call it once, after the streams are wired: the closing action added here would otherwise
    // close descriptors that later `dup2` actions still need.
    Result<Pid> start(const std::string& program, const fs::path& dir, char* const* args, char* const* variables)
    {
        // Libraries such as GTK do not mark all their descriptors close-on-exec.
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (!dir.empty()) {
            ::posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
        }
        Pid pid = 0;
        // `posix_spawnp` returns the error number instead of setting `errno`.
        if (const int error = ::posix_spawnp(&pid, program.c_str(), &actions_, &attributes_, args, variables)) {
            return as_process_error(system_failure(static_cast<std::errc>(error)));
        }
        return pid;
    }

private:
    // The action records only a number, so the descriptor has to stay open until the spawn. It
    // must close afterwards, or our copy of a pipe's writing end would keep the reader from ever
    // seeing the end.
    void hand_over(Descriptor descriptor, int stream)
    {
        ::posix_spawn_file_actions_adddup2(&actions_, descriptor.get(), stream);
        handed_over_.push_back(std::move(descriptor));
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    std::vector<Descriptor> handed_over_;
};

Result<void> connect_streams(SpawnPlan& plan, const Stdio& stdio, Spawned& spawned)
{
    if (stdio.input == Input::pipe) {
        spawned.in = TRY(plan.to_pipe(STDIN_FILENO));
    } else {
        plan.to_null(STDIN_FILENO);
    }
    // `inherit` and `pipes` return early because their error stream is already settled. The cases
    // that break send errors to the same place as output.
    switch (stdio.output) {
    case Output::inherit:
        return {};
    case Output::pipes:
        spawned.out = TRY(plan.to_pipe(STDOUT_FILENO));
        spawned.err = TRY(plan.to_pipe(STDERR_FILENO));
        return {};
    case Output::null:
        plan.to_null(STDOUT_FILENO);
        break;
    case Output::merged_pipe:
        spawned.out = TRY(plan.to_pipe(STDOUT_FILENO));
        break;
    case Output::file:
        TRY(plan.to_file(STDOUT_FILENO, stdio.file));
        break;
    }
    plan.join_errors_to_output();
    return {};
}

std::vector<std::string> argument_vector(const Command& command)
{
    // A relative program is ours to find, not the child's in its other working folder.
    const bool is_relative = command.program.has_parent_path() && command.program.is_relative();
    // "bin/tool" is made absolute, whereas a bare "tool" stays as it is and is searched for in
    // PATH.
    std::vector<std::string> args{is_relative ? absolute_path(command.program) : command.program};
    args.insert(args.end(), command.args.begin(), command.args.end());
    return args;
}

std::vector<std::string> variable_assignments(const Command& command)
{
    const auto variables = environment_of(command);
    std::vector<std::string> assignments;
    assignments.reserve(variables.size());
    for (const auto& [name, value] : variables) {
        assignments.emplace_back(name).append("=").append(value);
    }
    return assignments;
}

std::vector<char*> null_terminated(std::vector<std::string>& texts)
{
    // The extra element stays null and ends the array: two texts give three pointers. They point
    // into `texts`, which must outlive them unchanged.
    std::vector<char*> pointers(texts.size() + 1);
    std::ranges::transform(texts, pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

} // namespace

Environment environment_of(const Command& command)
{
    auto variables = command.env;
    // `merge` adds only names not yet present, so the command's own values win over
    // `child_environment()`. Names in `unset` go last and are removed whichever side set them.
    variables.merge(child_environment());
    for (const auto& name : command.unset) {
        variables.erase(name);
    }
    return variables;
}

ErrorInfo as_process_error(ErrorInfo error)
{
    error.code = ErrorCode::process;
    return error;
}

Result<Spawned> spawn_process(const Command& command, const Stdio& stdio)
{
    auto args = argument_vector(command);
    auto variables = variable_assignments(command);
    // Arguments travel as C strings, so one with a NUL inside would silently arrive cut short.
    if (std::ranges::any_of(args, [](const std::string& arg) { return arg.contains('\0'); })) {
        return ErrorInfo(ErrorCode::process, "an argument holds a NUL character");
    }
    SpawnPlan plan;
    Spawned spawned;
    TRY(connect_streams(plan, stdio, spawned));
    spawned.pid =
        TRY(plan.start(args.front(), command.dir, null_terminated(args).data(), null_terminated(variables).data()));
    return spawned;
}

} // namespace q7::os
