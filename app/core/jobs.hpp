#pragma once

#include "app/core/event.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/record.hpp"
#include "q7-model/paths.hpp"
#include "q7-model/progress.hpp"

#include <atomic>
#include <functional>
#include <set>
#include <stop_token>

namespace q7::app {

class AppState;
class Jobs;
class ProgressForwarder;

enum class TaskKind {
    server,
    content,
    world,
    bisect,
    importdir,
    cfmanual,
    import,
    modpack,
    appupdate,
    fix,
    repair,
    perf,
    move,
    update,
    install,
    launch,
    share,
};
Q7_ENUM(TaskKind, server, content, world, bisect, importdir, cfmanual, import, modpack, appupdate, fix, repair, perf,
        move, update, install, launch, share);

enum class TaskState { running, done, failed, playing, exited };
Q7_ENUM(TaskState, running, done, failed, playing, exited);

/// What a job has to tell the player: items of the form "key:value", which the front end puts into words.
using Notes = std::vector<std::string>;

/// A job as the front end sees it.
struct TaskInfo {
    JobId id = 0;
    TaskKind kind = TaskKind::content;
    std::optional<std::string> instance_id;
    std::string title;
    TaskState state = TaskState::running;
    std::optional<ErrorInfo> error;
    Notes notes;
    std::optional<std::uint32_t> pid;
    std::optional<std::string> log_file;

    bool active() const { return state == TaskState::running || state == TaskState::playing; }
};
Q7_RECORD(TaskInfo, id, kind, instance_id, title, state, error, notes, pid, log_file);

inline constexpr Event<TaskInfo> task_event{"q7-task"};

/// What a job's body knows of its own job.
struct Job {
    JobId id;
    ProgressReporter progress;
    std::stop_token stop; ///< Set when the launcher quits.
};

struct JobSpec {
    /// Bisect, fix, repair, perf, install and launch jobs are exclusive: each holds its instance until it ends. A fix
    /// also keeps the content and update jobs of its instance from starting, which a game does not.
    TaskKind kind;
    std::optional<std::string> instance;
    std::string title;
    /// Runs after the job's last event, however it ended.
    std::function<void()> afterwards;
};

/// Refused with `gameRunning` while a Java process works in the instance's game folder: a game that the launcher
/// watches, or one that it cannot, such as a game that an earlier run left running.
Result<void> refuse_while_game_folder_in_use(const DataPaths& paths, std::string_view instance);

/// Runs long work on threads of its own, and keeps the records by which the front end follows it.
///
///     return app.jobs().spawn_task({TaskKind::repair, id, name}, [&app, id](const Job& job) { return repair(app, job,
///     id); });
class Jobs {
public:
    using Body = std::move_only_function<Result<Notes>(const Job&)>;
    using FailureHandler = std::function<void(TaskKind, const std::optional<std::string>& instance, const ErrorInfo&)>;

    /// Keeps an instance busy until it is destroyed.
    class [[nodiscard]] Hold {
    public:
        Hold(Hold&& other) noexcept;
        ~Hold();

    private:
        friend class Jobs;
        Hold(Jobs& jobs, std::string instance);

        Jobs* jobs_;
        std::string instance_;
    };

    /// A change of the data folder under way, which a move waits for before it begins.
    class [[nodiscard]] Writing {
    public:
        Writing(Writing&& other) noexcept;
        ~Writing();

    private:
        friend class Jobs;
        explicit Writing(Jobs& jobs) : jobs_(&jobs) {}

        Jobs* jobs_;
    };

    explicit Jobs(AppState& app);
    ~Jobs();

    /// Returns at once. An exclusive job for a busy instance is refused with the reason `busy`. A move of the data
    /// folder runs alone: it is refused with `busyMove` while any job is active or an instance held, and from its start
    /// every job is refused with `dataMoving`, since what one wrote into a part already copied would be lost. After a
    /// move that succeeded the refusal lasts as long as the process: only a failed move lifts it, unless it failed with
    /// the reason `dataMovedNoPointer`, after some of its data had left the folder. An update of the launcher runs
    /// alone in the same way, with the reason `busyUpdate` both ways, since the restart that follows it would cut off
    /// any job.
    Result<JobId> spawn_task(JobSpec spec, Body body);

    /// For a command that must not overlap an exclusive job or the game; refused as such a job would be, during a move
    /// or an update too, and also while a game that this launcher does not watch works in the instance's folder.
    Result<Hold> hold(std::string_view instance);

    /// For a change of the data folder that is no job: refused with the reason `dataMoving` as a job is, since the move
    /// would leave it behind; a move that starts meanwhile waits until the change is done.
    Result<Writing> writing();

    /// Waits, without a bound, until a move of the data folder that has begun has ended: cut off half-way it would
    /// leave the data where the next start does not look. Once the launcher quits, a move that has not begun never
    /// does.
    void wait_for_move();

    /// Whether an exclusive job or a command holds the instance. A launch job lasts as long as its game.
    bool instance_is_busy(std::string_view instance) const;

    /// For a job that makes its instance: the front end then follows the job as that instance's.
    void set_task_instance(JobId id, const std::string& instance);

    /// Until the job ends; a job that played and succeeds ends as `exited` rather than `done`.
    void set_task_playing(JobId id, const fs::path& log_file, std::uint32_t pid);

    /// By ascending id: every active job, and the latest finished ones.
    std::vector<TaskInfo> collect_tasks() const;
    /// The jobs that ended while no window was there to hear of it; each is given once.
    std::vector<TaskInfo> drain_missed_tasks();

    /// A number that no job of this run has or will have.
    std::uint64_t take_id();

    /// `handler` hears of each failure before the front end does, except those that quitting causes.
    void on_failure(FailureHandler handler);

private:
    struct Registry {
        JobId next_id = 1;
        std::map<JobId, TaskInfo> tasks;
        std::vector<TaskInfo> missed;
        std::set<std::string, std::less<>> busy;
        /// From the start of a move until it fails, or else until the process ends.
        bool moving = false;
        /// The same for an update of the launcher.
        bool updating = false;
        FailureHandler failure_handler;
    };

    Result<JobId> insert_task(const JobSpec& spec);
    void wait_for_writing();
    /// After the changes under way; false once the launcher quits.
    bool begin_move();
    Result<Notes> run_body(JobId id, TaskKind kind, Body body);
    void settle(JobId id, const JobSpec& spec, Result<Notes> outcome);
    void change_task(JobId id, const std::function<void(TaskInfo&)>& change);

    AppState& app_;
    Guarded<Registry> registry_;
    /// Changes under way; only taken while no move runs, under the registry's lock.
    std::atomic<std::size_t> writing_ = 0;
    /// Moves that have begun and not ended; one begins only under the registry's lock, while the launcher is not
    /// quitting.
    std::atomic<std::size_t> moves_under_way_ = 0;
    std::unique_ptr<ProgressForwarder> forwarder_;
};

} // namespace q7::app
