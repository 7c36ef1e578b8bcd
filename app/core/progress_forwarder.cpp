#include "app/core/progress_forwarder.hpp"

#include "app/core/desktop.hpp"

namespace q7::app {
namespace {

constexpr Duration progress_interval = 250ms;
constexpr Duration log_interval = 150ms;

/// A thread that calls `flush` one `interval` after each wake-up.
std::jthread spawn_flusher(std::string name, Wakeup& waiting, Duration interval, std::function<void()> flush)
{
    return spawn_thread(std::move(name), [&waiting, interval, flush = std::move(flush)](const std::stop_token& stop) {
        while (waiting.wait(stop) && sleep_for(stop, interval)) {
            flush();
        }
    });
}

} // namespace

ProgressForwarder::ProgressForwarder(Desktop& desktop)
    : desktop_(desktop),
      progress_thread_(
          spawn_flusher("q7-progress", progress_waiting_, progress_interval, [this] { flush_progress(); })),
      log_thread_(spawn_flusher("q7-log", logs_waiting_, log_interval, [this] { flush_logs(); }))
{
}

ProgressReporter ProgressForwarder::reporter(JobId id)
{
    return {id, [this, id](Progress progress) { receive(id, std::move(progress)); }};
}

void ProgressForwarder::forget(JobId id)
{
    logs_.lock()->parsers.erase(id);
    // The job's last word of each kind goes out now, before its end: a batch's final count often arrives in the same
    // interval as the end.
    const auto latest = latest_.lock();
    for (auto* table : {&latest->bytes, &latest->files}) {
        if (const auto last = table->extract(id)) {
            desktop_.emit(progress_event.name, json::compact(last.mapped()));
        }
    }
}

void ProgressForwarder::flush_progress()
{
    // Under the lock, so that no report of a forgotten job follows the job's last event.
    const auto latest = latest_.lock();
    for (auto* table : {&latest->bytes, &latest->files}) {
        for (const auto& [id, progress] : std::exchange(*table, {})) {
            desktop_.emit(progress_event.name, json::compact(progress));
        }
    }
}

void ProgressForwarder::flush_logs()
{
    auto waiting = std::exchange(logs_.lock()->waiting, {});
    for (auto& [id, lines] : waiting) {
        if (!lines.empty()) {
            desktop_.emit(log_event.name, json::compact(LogBatch{id, std::move(lines)}));
        }
    }
}

void ProgressForwarder::receive(JobId id, Progress progress)
{
    if (std::holds_alternative<StageProgress>(progress)) {
        desktop_.emit(progress_event.name, json::compact(progress));
    } else if (std::holds_alternative<BytesProgress>(progress)) {
        latest_.lock()->bytes[id] = std::move(progress);
        progress_waiting_.notify();
    } else if (std::holds_alternative<FileProgress>(progress)) {
        latest_.lock()->files[id] = std::move(progress);
        progress_waiting_.notify();
    } else if (const auto* output = std::get_if<LogProgress>(&progress)) {
        const auto logs = logs_.lock();
        logs->parsers[id].feed(output->line, logs->waiting[id]);
        logs_waiting_.notify();
    }
}

} // namespace q7::app
