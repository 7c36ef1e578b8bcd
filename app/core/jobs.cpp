#include "app/core/jobs.hpp"

#include "app/core/app_state.hpp"
#include "app/core/progress_forwarder.hpp"
#include "q7-base/panic.hpp"
#include "q7-os/process_table.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <ranges>

namespace q7::app {
namespace {

constexpr std::size_t max_kept_tasks = 40;

bool is_exclusive(TaskKind kind)
{
    using enum TaskKind;
    return kind == bisect || kind == fix || kind == repair || kind == perf || kind == install || kind == launch;
}

/// The jobs that write an instance's record beside its game; a fix, which saves the record as it goes, keeps them out.
bool writes_record(TaskKind kind)
{
    return kind == TaskKind::content || kind == TaskKind::update;
}

ErrorInfo busy_refusal(std::string_view instance)
{
    return ErrorInfo::refusal("busy", "instance is busy").with_detail("instance", instance);
}

/// What a move of the data folder would lose: work that writes into a part already copied.
ErrorInfo moving_refusal()
{
    return ErrorInfo::refusal("dataMoving", "the data folder is being moved");
}

/// What the restart after an update would cut off: a game, a download, a half-made pack.
ErrorInfo updating_refusal()
{
    return ErrorInfo::refusal("busyUpdate", "the launcher is being updated");
}

/// A job that ends the launcher's work in this folder or this process: it starts only while nothing else runs.
bool runs_alone(TaskKind kind)
{
    return kind == TaskKind::move || kind == TaskKind::appupdate;
}

std::string thread_name(TaskKind kind)
{
    return fmt::format("{} job", enum_name(kind));
}

/// Until `count` is 0; it only falls meanwhile.
void wait_for_none(const std::atomic<std::size_t>& count)
{
    for (auto left = count.load(); left != 0; left = count.load()) {
        count.wait(left);
    }
}

void count_down(std::atomic<std::size_t>& count)
{
    if (count.fetch_sub(1) == 1) {
        count.notify_all();
    }
}

void forget_oldest_finished(std::map<JobId, TaskInfo>& tasks)
{
    for (auto task = tasks.begin(); tasks.size() > max_kept_tasks && task != tasks.end();) {
        task = task->second.active() ? std::next(task) : tasks.erase(task);
    }
}

} // namespace

Jobs::Hold::Hold(Jobs& jobs, std::string instance) : jobs_(&jobs), instance_(std::move(instance)) {}

Jobs::Hold::Hold(Hold&& other) noexcept
    : jobs_(std::exchange(other.jobs_, nullptr)), instance_(std::move(other.instance_))
{
}

Jobs::Hold::~Hold()
{
    if (jobs_) {
        jobs_->registry_.lock()->busy.erase(instance_);
    }
}

Jobs::Writing::Writing(Writing&& other) noexcept : jobs_(std::exchange(other.jobs_, nullptr)) {}

Jobs::Writing::~Writing()
{
    if (jobs_) {
        count_down(jobs_->writing_);
    }
}

Jobs::Jobs(AppState& app) : app_(app), forwarder_(std::make_unique<ProgressForwarder>(app.desktop())) {}

Jobs::~Jobs() = default;

Result<JobId> Jobs::spawn_task(JobSpec spec, Body body)
{
    std::optional<Hold> held;
    if (spec.instance && is_exclusive(spec.kind)) {
        held.emplace(TRY(hold(*spec.instance)));
    }
    const auto id = TRY(insert_task(spec));
    auto name = thread_name(spec.kind);
    app_.run_in_background(
        std::move(name), [this, id, spec = std::move(spec), body = std::move(body), held = std::move(held)]() mutable {
            const bool begun = spec.kind == TaskKind::move && begin_move();
            auto outcome = spec.kind != TaskKind::move || begun ? run_body(id, spec.kind, std::move(body))
                                                                : Result<Notes>(ErrorInfo::stopped());
            // Freed first, so that a retry in answer to the job's last event is accepted.
            held.reset();
            // A move that succeeded has left this folder empty, and an update replaced the launcher: the restart comes
            // only later.
            if (spec.kind == TaskKind::move && !outcome && outcome.error().reason() != "dataMovedNoPointer") {
                registry_.lock()->moving = false;
            }
            if (spec.kind == TaskKind::appupdate && !outcome) {
                registry_.lock()->updating = false;
            }
            settle(id, spec, std::move(outcome));
            if (spec.afterwards) {
                spec.afterwards();
            }
            if (begun) {
                count_down(moves_under_way_);
            }
        });
    return id;
}

Result<void> refuse_while_game_folder_in_use(const DataPaths& paths, std::string_view instance)
{
    // A game is Java; a browser that it opened, or a shell, may work there too and is none.
    if (!os::java_processes_using(paths.game_dir(instance)).empty()) {
        return ErrorInfo::refusal("gameRunning", "close the game first").with_detail("instance", instance);
    }
    return {};
}

Result<Jobs::Hold> Jobs::hold(std::string_view instance)
{
    auto held = [&]() -> Result<Hold> {
        const auto registry = registry_.lock();
        if (registry->moving) {
            return moving_refusal();
        }
        if (registry->updating) {
            return updating_refusal();
        }
        if (!registry->busy.emplace(instance).second) {
            return busy_refusal(instance);
        }
        return Hold(*this, std::string(instance));
    }();
    // Looked at once held, so that no launch starts in between; and outside the registry's lock, which a look
    // through every process would keep too long.
    if (held) {
        TRY(refuse_while_game_folder_in_use(app_.paths(), instance));
    }
    return held;
}

Result<Jobs::Writing> Jobs::writing()
{
    const auto registry = registry_.lock();
    if (registry->moving) {
        return moving_refusal();
    }
    ++writing_;
    return Writing(*this);
}

void Jobs::wait_for_writing()
{
    // No change begins once the move is on, so the count only falls.
    wait_for_none(writing_);
}

bool Jobs::begin_move()
{
    wait_for_writing();
    const auto registry = registry_.lock();
    if (app_.quitting().stop_requested()) {
        return false;
    }
    ++moves_under_way_;
    return true;
}

void Jobs::wait_for_move()
{
    // Once the registry's lock has been free, a move that has not begun sees that the launcher quits.
    std::ignore = registry_.lock();
    wait_for_none(moves_under_way_);
}

bool Jobs::instance_is_busy(std::string_view instance) const
{
    return registry_.lock()->busy.contains(instance);
}

void Jobs::set_task_instance(JobId id, const std::string& instance)
{
    change_task(id, [&](TaskInfo& task) { task.instance_id = instance; });
}

void Jobs::set_task_playing(JobId id, const fs::path& log_file, std::uint32_t pid)
{
    change_task(id, [&](TaskInfo& task) {
        task.state = TaskState::playing;
        task.pid = pid;
        task.log_file = log_file;
    });
}

std::vector<TaskInfo> Jobs::collect_tasks() const
{
    std::vector<TaskInfo> tasks;
    for (const auto registry = registry_.lock(); const auto& [id, task] : registry->tasks) {
        tasks.push_back(task);
    }
    return tasks;
}

std::vector<TaskInfo> Jobs::drain_missed_tasks()
{
    return std::exchange(registry_.lock()->missed, {});
}

std::uint64_t Jobs::take_id()
{
    return registry_.lock()->next_id++;
}

void Jobs::on_failure(FailureHandler handler)
{
    registry_.lock()->failure_handler = std::move(handler);
}

Result<JobId> Jobs::insert_task(const JobSpec& spec)
{
    TaskInfo task{.kind = spec.kind, .instance_id = spec.instance, .title = spec.title};
    {
        const auto registry = registry_.lock();
        if (registry->moving) {
            return moving_refusal();
        }
        if (registry->updating) {
            return updating_refusal();
        }
        if (runs_alone(spec.kind)) {
            const bool move = spec.kind == TaskKind::move;
            // Checked again here, where no job can start in between.
            if (!registry->busy.empty() ||
                std::ranges::any_of(registry->tasks | std::views::values, &TaskInfo::active)) {
                return ErrorInfo::refusal(move ? "busyMove" : "busyUpdate",
                                          "close the game and wait for downloads to finish first");
            }
            (move ? registry->moving : registry->updating) = true;
        }
        if (spec.instance && writes_record(spec.kind) &&
            std::ranges::any_of(registry->tasks | std::views::values, [&](const TaskInfo& other) {
                return other.active() && other.kind == TaskKind::fix && other.instance_id == spec.instance;
            })) {
            return busy_refusal(*spec.instance);
        }
        task.id = registry->next_id++;
        registry->tasks.emplace(task.id, task);
        forget_oldest_finished(registry->tasks);
    }
    app_.emit(task_event, task);
    return task.id;
}

Result<Notes> Jobs::run_body(JobId id, TaskKind kind, Body body)
{
    Result<Notes> outcome;
    const auto survived =
        catch_panic(thread_name(kind), [&] { outcome = body({id, forwarder_->reporter(id), app_.quitting()}); });
    forwarder_->forget(id);
    return survived ? outcome : survived.error();
}

void Jobs::settle(JobId id, const JobSpec& spec, Result<Notes> outcome)
{
    if (outcome) {
        change_task(id, [&](TaskInfo& task) {
            // A game's job tells of its end only here, once the instance is free to play again.
            task.state = task.state == TaskState::playing ? TaskState::exited : TaskState::done;
            task.notes = std::move(*outcome);
        });
        return;
    }
    if (const auto handler = registry_.lock()->failure_handler; handler && !app_.quitting().stop_requested()) {
        (void)catch_panic(thread_name(spec.kind), [&] { handler(spec.kind, spec.instance, outcome.error()); });
    }
    change_task(id, [&](TaskInfo& task) {
        task.state = TaskState::failed;
        task.error = std::move(outcome.error());
    });
}

void Jobs::change_task(JobId id, const std::function<void(TaskInfo&)>& change)
{
    TaskInfo changed;
    {
        const auto registry = registry_.lock();
        const auto found = registry->tasks.find(id);
        if (found == registry->tasks.end()) {
            return;
        }
        change(found->second);
        changed = found->second;
        if (!changed.active() && app_.desktop().in_background()) {
            registry->missed.push_back(changed);
        }
    }
    app_.emit(task_event, changed);
}

} // namespace q7::app
