#pragma once

#include "app/core/event.hpp"
#include "app/core/settings.hpp"
#include "q7-base/guarded.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-report/client.hpp"
#include "q7-report/queue.hpp"

#include <condition_variable>
#include <mutex>

// Crash and failure reports from the moment something goes wrong until they wait in the reports folder: for the
// player's consent, or for the sender.

namespace q7 {
struct Instance;
}

namespace q7::app {

class AppState;

enum class ReportMode { never, ask, always };

/// Off when telemetry is off; else as `crashReports` says.
ReportMode crash_report_mode(const Settings& settings);
ReportMode crash_report_mode(AppState& app);

/// The payload of `q7-report`.
struct ReportEvent {
    /// "ask", "queued", "sent" or "dropped".
    std::string kind;
    std::optional<std::string> instance;
    std::optional<std::string> pending;
    std::optional<std::string> report_id;
    std::optional<diag::KnownIssue> known_issue;
};
Q7_RECORD(ReportEvent, kind, instance, pending, report_id, known_issue);

inline constexpr Event<ReportEvent> report_event{"q7-report"};

/// The reports folder and what the sender shares with the commands.
class Reports {
public:
    explicit Reports(AppState& app);

    const report::ReportQueue& queue() const { return queue_; }

    /// Held around each change of the folder that must not interleave with another, and never across a request.
    std::unique_lock<std::mutex> lock() { return std::unique_lock(changing_); }

    /// A wake-up given while the sender is busy ends its next wait at once.
    void wake();
    /// Until woken, the time has passed, or `stop` is requested; clears the wake-up.
    void wait(const std::stop_token& stop, std::optional<Duration> longest);

    std::optional<std::string> last_report_id() const { return last_report_id_.copy(); }
    void set_last_report_id(std::string id) { *last_report_id_.lock() = std::move(id); }

private:
    report::ReportQueue queue_;
    std::mutex changing_;
    std::mutex waking_;
    std::condition_variable_any woken_;
    bool wake_given_ = false;
    Guarded<std::optional<std::string>> last_report_id_;
};

report::MachineFacts machine_facts(AppState& app);

/// The run's crash report, fatal-error log and launcher log, then the game's latest.log, each its last 4 MiB.
std::vector<diag::LogSource> collect_report_logs(AppState& app, std::string_view instance,
                                                 const diag::LastCrash& crash);

report::Built assemble_game_crash(AppState& app, const Instance& instance, const diag::LastCrash& crash);

/// Drops, keeps for consent or queues the report, as the player chose; a repeat of a recent one is not kept. A report
/// of the instance's crash recorded `crash` is told to that record, while it is the instance's last; a report of
/// anything else comes without `crash` and leaves every record alone, whose places are its crash's own report's.
void file_report(AppState& app, report::Built built, const std::optional<std::string>& instance,
                 std::optional<Timestamp> crash = std::nullopt);

/// Called by the launch job once it has recorded a crash; returns at once.
void queue_game_crash_report(AppState& app, const std::string& instance, const diag::LastCrash& crash);

/// Every failed job is offered here; installs and updates become reports. Returns at once.
void report_task_failure(AppState& app, std::string_view kind, const std::optional<std::string>& instance,
                         const ErrorInfo& error);

/// Deletes every pending and queued report, and forgets them in the instances' last crashes.
void drop_all_reports(AppState& app);

/// Changes the last crash of `instance` when it names the report `id`, waiting for consent or to be sent.
void mark_last_crash(AppState& app, std::string_view instance, std::string_view id,
                     const std::function<void(diag::LastCrash&)>& change);

/// The report has gone, was accepted (with its answer) or dropped: the crash that named it no longer waits for it.
void settle_report(AppState& app, const report::QueueItem& item, const report::outcome::Accepted* accepted);

/// A report that left the folder unsent: told on standard output and to the page, and forgotten by its crash.
void report_dropped(AppState& app, const report::QueueItem& item, std::string_view reason);
/// The same for the reports that the folder's limits deleted.
void report_pruned(AppState& app, const std::vector<report::QueueItem>& items);

void emit_report_event(AppState& app, const ReportEvent& event);

} // namespace q7::app
