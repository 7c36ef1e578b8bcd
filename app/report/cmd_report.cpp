/*
 * Serves the commands by which the player sees, previews and decides on crash reports, and hooks
 * failed jobs into reporting. A report waits as pending until there is a decision; approval files
 * it in the queue, and the sender is woken once the filing is done. Approvals and the clearing of
 * retry waits happen under the `Reports` lock, which is released before the wake. The instance's
 * last-crash record is kept in step with where its report now is.
 */
#include "app/report/cmd_report.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/report/manual_report.hpp"
#include "app/report/panic_reports.hpp"
#include "app/report/reports.hpp"
#include "app/report/sender.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

struct ReportStatus {
    // Reports that still wait for the player's decision; `queued` counts those in the queue
    // folder.
    std::uint64_t pending = 0;
    std::uint64_t queued = 0;
    // Empty when no wait is in force.
    std::optional<std::int64_t> backoff_until;
    std::optional<std::string> last_report;
};
Q7_RECORD(ReportStatus, pending, queued, backoff_until, last_report);

struct PendingReportView {
    std::string id;
    std::string kind;
    std::optional<std::string> instance;
    std::optional<std::string> instance_name;
    std::int64_t created = 0;
    std::optional<std::string> rule;
};
Q7_RECORD(PendingReportView, id, kind, instance, instance_name, created, rule);

struct ReportPreview {
    std::string json;
    std::string log;
    std::string endpoint;
};
Q7_RECORD(ReportPreview, json, log, endpoint);

std::monostate report_send_now(AppState& app)
{
    auto& reports = app.part<Reports>();
    {
        const auto lock = reports.lock();
        // The waits go before the wake, so that the sender does not find them still in force.
        reports.queue().clear_retry_waits();
    }
    reports.wake();
    return {};
}

ReportStatus report_status(AppState& app)
{
    const auto& queue = app.part<Reports>().queue();
    // A time that has passed is not shown: at 1000, a backoff of 1600 is given as 1600, and one of
    // 900 as none.
    const auto backoff = queue.read_backoff();
    return {
        .pending = queue.list_recent_pending().size(),
        .queued = queue.list_report_dir(report::Folder::queue).size(),
        .backoff_until = backoff > report::report_now() ? std::optional(backoff) : std::nullopt,
        .last_report = app.part<Reports>().last_report_id(),
    };
}

std::vector<PendingReportView> report_pending(AppState& app)
{
    std::vector<PendingReportView> views;
    // There is something to decide in ask mode alone; in the others the list is empty, whatever is
    // stored.
    if (crash_report_mode(app) != ReportMode::ask) {
        return views;
    }
    for (const auto& item : app.part<Reports>().queue().list_recent_pending()) {
        std::optional<std::string> name;
        if (item.instance) {
            const auto instance = app.instances().load(*item.instance);
            // An instance that cannot be loaded, such as a deleted one, is shown by its id.
            name = instance ? instance->name : *item.instance;
        }
        views.push_back({.id = item.id,
                         .kind = item.built.payload.kind,
                         .instance = item.instance,
                         .instance_name = std::move(name),
                         .created = item.created,
                         .rule = item.built.payload.rule});
    }
    return views;
}

Result<ReportPreview> report_preview(AppState& app, const std::string& id)
{
    auto item = app.part<Reports>().queue().read_pending_report(id);
    if (!item) {
        return ErrorInfo(ErrorCode::not_found, "this report is gone").with_detail("reason", "reportGone");
    }
    // Set on the item just read, so that the preview shows the payload as a one-time consent would
    // make it. Nothing is written back here.
    item->built.payload.consent = "once";
    return ReportPreview{.json = report::payload_preview_json(item->built.payload),
                         .log = std::move(item->built.log),
                         .endpoint = report_base_url() + "/api/v1/crash"};
}

// With three reports pending, "once" approves the one named by `id`, "always" approves all three
// and ignores `id`, and "never" drops every report and approves none.
Result<Settings> report_decide(AppState& app, const std::string& id, const std::string& choice)
{
    if (choice != "once" && choice != "always" && choice != "never") {
        return ErrorInfo(ErrorCode::other, "choice must be once, always or never");
    }
    if (choice == "always") {
        // Saved before anything is approved: if the settings cannot be written, the command fails
        // with the reports still pending. This choice also turns telemetry on, whereas "never"
        // leaves telemetry as it was.
        TRY(app.settings().change([](Settings& settings) -> Result<void> {
            settings.crash_reports = CrashReports::always;
            settings.telemetry = true;
            return {};
        }));
    } else if (choice == "never") {
        TRY(app.settings().change([](Settings& settings) -> Result<void> {
            settings.crash_reports = CrashReports::never;
            return {};
        }));
        drop_all_reports(app);
        return app.settings().current();
    }
    auto& reports = app.part<Reports>();
    std::vector<std::string> ids;
    if (choice == "once") {
        ids.push_back(id);
    } else {
        for (const auto& item : reports.queue().list_recent_pending()) {
            ids.push_back(item.id);
        }
    }
    for (const auto& each : ids) {
        std::optional<report::Filed> filed;
        {
            // Taken anew for each report and held for the approval alone, so the crash record and
            // the pruning below are handled without it.
            const auto lock = reports.lock();
            auto approved = reports.queue().approve_pending_report(each, choice);
            // Approval can fail or come back empty. Either way `filed` stays empty and the loop
            // goes on, so one report that is gone does not hold up the rest, and the command still
            // succeeds.
            if (approved && *approved) {
                filed = std::move(**approved);
            }
        }
        if (!filed) {
            continue;
        }
        if (const auto& queued = filed->item; queued.instance) {
            // The crash record swaps its pending id for the queued one, so that it does not point
            // to a report that is no longer pending.
            mark_last_crash(app, *queued.instance, queued.id, [&](diag::LastCrash& crash) {
                crash.pending_report.reset();
                crash.queued_report = queued.id;
            });
        }
        report_pruned(app, filed->dropped);
    }
    // One wake after the loop serves all the reports filed in it.
    reports.wake();
    return app.settings().current();
}

} // namespace

void register_report_commands(Commands& commands)
{
    commands.sync("report_send_now", report_send_now);
    commands.sync("report_status", report_status);
    commands.sync("report_pending", report_pending);
    commands.sync("report_preview", report_preview, {"id"});
    commands.async("report_decide", report_decide, {"id", "choice"}).writes_data();
    commands.event(report_event);
    register_manual_report_commands(commands);
}

void start_reports(AppState& app)
{
    // The callback keeps `app` by reference, so `app` must outlive the job runner's use of it.
    app.jobs().on_failure([&app](TaskKind kind, const std::optional<std::string>& instance, const ErrorInfo& error) {
        report_task_failure(app, enum_name(kind), instance, error);
    });
    install_panic_hook(app.paths().home());
    start_report_sender(app);
}

} // namespace q7::app
