#pragma once

#include "q7-base/time.hpp"
#include "q7-model/progress.hpp"
#include "q7-os/process.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace q7::launch {

/// All that it takes to start a game.
struct GameStart {
    os::Command command;
    /// Made anew: the command line, then all that the game prints.
    fs::path log_file;
    /// What only this run needs, such as its natives. Removed by `wait_game_exit`.
    fs::path run_dir;
    /// The launcher's own lines, written into the log after the command line.
    std::vector<std::string> launcher_lines{};
    /// Texts that the command carries and the log never shows, such as the session's token, wherever they stand.
    std::vector<std::string> secrets{};
};

/// A line of the launcher's own about a run, such as why the skin is missing: the job's live log has it at once, and
/// `lines` keep it for the log file, which the start makes.
void say_launcher_line(const ProgressReporter& progress, std::vector<std::string>& lines, std::string line);

struct SpawnOptions {
    /// Gets every line that the game prints.
    ProgressReporter progress{};
    /// Keeps the game's windows out of sight.
    bool offscreen = false;
    /// A game that never logs that it is up counts as up once it has had a window for so long.
    Duration window_settles_after = 20s;
};

/// The first sign that the game has come up.
struct StartMilestone {
    enum class Kind { log, window };
    Kind kind = Kind::log;
    Duration after{};
};

struct GameExit {
    /// 128 + n after death by signal n.
    int code = 0;
    std::chrono::seconds played{};
    /// The launcher had to end the game by force.
    bool killed = false;
};

/// A started game, with the threads that read its output and look for its windows; game_watch.hpp follows it to its
/// end. Destroying this object ends those threads but not the game, which outlives the launcher.
class GameProcess {
public:
    GameProcess(GameProcess&&) noexcept;
    ~GameProcess();

    os::Pid pid() const;
    os::Child& child();
    const fs::path& log_file() const;
    const fs::path& run_dir() const;

    /// Nothing until the game is up.
    std::optional<StartMilestone> milestone() const;

    /// Nothing until an exit is recorded; the first one stands.
    const std::optional<GameExit>& exit() const;
    GameExit record_exit(int code, bool killed);

    /// Waits until all output is in the log, at most for `wait`: a program that the game opened may hold its pipes.
    void drain_output(const os::Wait& wait);

private:
    friend Result<GameProcess> spawn_game_process(const GameStart& start, const SpawnOptions& options);
    struct State;
    explicit GameProcess(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

/// Starts the game in a session of its own. After a failure nothing runs and the run folder is gone.
Result<GameProcess> spawn_game_process(const GameStart& start, const SpawnOptions& options);

} // namespace q7::launch
