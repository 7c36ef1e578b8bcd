#pragma once

#include "q7-base/error.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/stream.hpp"
#include "q7-os/wait.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Child processes. Each starts from an argument vector, never through a shell, as the leader of a new session and
/// process group, with default signal handling and no descriptor of ours but the three standard ones.
namespace q7::os {

struct Command {
    /// A name without "/" is looked up in `PATH`.
    fs::path program;
    std::vector<std::string> args{};
    /// The working folder; empty for ours.
    fs::path dir{};
    /// Set on top of `child_environment()`.
    Environment env{};
    /// Taken out of what the child would inherit.
    std::vector<std::string> unset{};
};

/// What the child of `command` gets: `child_environment()` with `env` on top and `unset` taken out.
Environment environment_of(const Command& command);

/// For every command that starts a JVM, which cannot open a non-ASCII path unless its locale is UTF-8: adds
/// `LC_ALL=C.UTF-8` when the command holds such a text and the locale it would get is not a working UTF-8 one.
Command with_java_locale(Command command);

enum class Input { null, pipe };

enum class Output {
    null,
    /// The launcher's own standard output and error.
    inherit,
    /// A pipe for each of the two.
    pipes,
    /// Both into the pipe of `take_stdout`.
    merged_pipe,
    /// Both into `Stdio::file`, which is created anew.
    file,
};

struct Stdio {
    Input input = Input::null;
    Output output = Output::null;
    fs::path file{};
};

enum class Signal { terminate, kill };

/// Who gets a signal. The group and the session outlast their leader while any process is left in them.
enum class Reach { process, group, session };

/// A started process. Destroying it while it runs kills its group, unless it was detached. An exit code is 128 + n
/// after death by signal n. Waiting and signalling are safe from several threads at once.
class Child {
public:
    /// A failure to start has the code process and the system's text alone, for the caller to word. A failure to
    /// create `Stdio::file` is `from_io` with that path.
    static Result<Child> spawn(const Command& command, const Stdio& stdio = {});

    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    ~Child();

    Pid pid() const;

    /// Each pipe can be taken once, and only when `Stdio` asked for it. Dropping the input's stream closes it.
    Stream take_stdin();
    Stream take_stdout();
    Stream take_stderr();

    /// The exit code; nothing while it runs.
    std::optional<int> try_wait();
    /// The exit code; nothing when `wait` ended first.
    std::optional<int> wait(const Wait& wait);

    /// Reaching nobody is no failure.
    void signal(Signal signal, Reach reach = Reach::process);
    /// Kills all within `reach`, and gives the child's exit code.
    int kill_and_wait(Reach reach = Reach::group);

    /// Lets the process outlive this object and the launcher. All else keeps working.
    void detach();

private:
    struct State;
    explicit Child(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

struct Finished {
    int exit_code = 0;
    std::string out;
    std::string err;
};

/// Runs a command to its end and captures what it prints (the first 16 MiB of each stream). Any exit code is a
/// success. When `wait` ends first the child's group is killed. A stop is `ErrorInfo::stopped()`; other errors
/// have the code process, and a time-out the message "timed out".
Result<Finished> run(const Command& command, const Wait& wait);

/// The same with both streams written to `log`; gives the exit code.
Result<int> run_logged(const Command& command, const fs::path& log, const Wait& wait);

/// Hands a URL or an absolute path to the desktop through `xdg-open`, without waiting. Fails as `Child::spawn` does.
Result<void> open_with_desktop(const std::string& target);

} // namespace q7::os
