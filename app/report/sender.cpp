/*
 * Sends the queued reports from one background job. After a start delay the job files the panic
 * reports, then alternates between run_report_pass and a wait for the next due time or a wake-up.
 * A pass prunes the queue, honours a stored backoff, sends the due items one after another and
 * collects the results in a PassResult; `tell` hands these to the crash records, the log and the
 * page after the folder's lock is released. Requests run without that lock, so an item is checked
 * again when its answer is there.
 */
#include "app/report/sender.hpp"

#include "app/core/app_state.hpp"
#include "app/perf/machine_facts.hpp"
#include "app/report/panic_reports.hpp"
#include "app/report/reports.hpp"
#include "q7-base/log.hpp"
#include "q7-base/overloaded.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

namespace q7::app {
namespace {

// One day in seconds. It caps the wait that the service can ask for, and how long after its
// creation an item may still be tried.
constexpr std::int64_t longest_wait = 86'400;

struct Accepted {
    report::QueueItem item;
    report::outcome::Accepted answer;
};

struct Dropped {
    report::QueueItem item;
    std::string reason;
};

struct PassResult {
    // Set by a rate limit or a stored backoff, which hold up the whole queue. A plain retry moves
    // only the item's own `next_at`.
    std::optional<std::int64_t> wait_end;
    std::vector<Accepted> accepted;
    std::vector<Dropped> dropped;
};

/// Whether the report may still go: reports are not off, and it has not been removed meanwhile.
bool still_wanted(AppState& app, const report::QueueItem& item)
{
    // The file in the queue folder is the sign that an item is still wanted; drop_all_reports
    // withdraws items by deleting it.
    return crash_report_mode(app) != ReportMode::never &&
           os::path_exists(app.part<Reports>().queue().file(report::Folder::queue, item.id));
}

bool reports_off(AppState& app)
{
    return crash_report_mode(app) == ReportMode::never;
}

// The service's own figure wins, held between 1 and 86,400 seconds: 0 becomes 1 and 200,000
// becomes 86,400. Without one the waits are 60, 600 and then 3600 seconds.
std::int64_t retry_delay(const report::outcome::RetryLater& later, std::uint32_t attempts)
{
    if (later.seconds) {
        return std::clamp<std::int64_t>(*later.seconds, 1, longest_wait);
    }
    return attempts == 0 ? 60 : attempts == 1 ? 600 : 3600;
}

/// What the service's answer makes of the item; under the folder's lock. False when the pass must end.
bool take_answer(const report::ReportQueue& queue, report::QueueItem& item, report::SendOutcome& outcome,
                 std::int64_t now, PassResult& result)
{
    return std::visit(Overloaded{
                          [&](report::outcome::Accepted& accepted) {
                              queue.delete_report_file(report::Folder::queue, item.id);
                              // Has to come before the answer is moved into the result below. The
                              // entry lets file_report recognise a repeat and pass on the same
                              // answer.
                              queue.record_seen(
                                  item.fingerprint,
                                  {.at = now, .report_id = accepted.report_id, .known_issue = accepted.known_issue});
                              result.accepted.push_back({item, std::move(accepted)});
                              return true;
                          },
                          [&](const report::outcome::Rejected& rejected) {
                              queue.delete_report_file(report::Folder::queue, item.id);
                              result.dropped.push_back({item, rejected.message});
                              return true;
                          },
                          [&](const report::outcome::Refused& refused) {
                              queue.delete_report_file(report::Folder::queue, item.id);
                              result.dropped.push_back({item, refused.message});
                              return true;
                          },
                          [&](const report::outcome::TooLarge&) {
                              queue.delete_report_file(report::Folder::queue, item.id);
                              result.dropped.push_back({item, "too_large"});
                              return true;
                          },
                          [&](const report::outcome::RateLimited& limited) {
                              const auto end = now + std::clamp<std::int64_t>(limited.seconds, 1, longest_wait);
                              result.wait_end = end;
                              // Kept in the folder, where the next run_report_pass reads it.
                              queue.write_backoff(end);
                              // `next_at` and `attempts` are unchanged, so a rate limit does not
                              // count as a try. What may differ from the stored item is the log
                              // that send_item took off.
                              log::if_failed(queue.write_queue_item(report::Folder::queue, item), "report not kept",
                                             log::Stream::output);
                              return false;
                          },
                          [&](const report::outcome::RetryLater& later) {
                              // The delay is taken from the count before it is raised, so the
                              // first failure waits 60 seconds.
                              item.next_at = now + retry_delay(later, item.attempts);
                              ++item.attempts;
                              // Judged by the time of the next try, not by now: an item that fails
                              // for the third time 84,000 seconds after its creation would be due
                              // at 87,600 and expires at once.
                              if (item.next_at - item.created > longest_wait) {
                                  queue.delete_report_file(report::Folder::queue, item.id);
                                  result.dropped.push_back({item, "expired"});
                              } else {
                                  log::if_failed(queue.write_queue_item(report::Folder::queue, item), "report not kept",
                                                 log::Stream::output);
                              }
                              return false;
                          },
                      },
                      outcome);
}

/// Sends the item, once more without its log when it is too large. False when the pass must end.
bool send_item(AppState& app, const report::ReportClient& client, std::int64_t now, report::QueueItem item,
               PassResult& result)
{
    auto& reports = app.part<Reports>();
    bool shrunk = false;
    // Runs at most twice, since `shrunk` lets the log be taken off only once.
    while (true) {
        // Switching reports off ends the whole pass, while a missing file below skips just this
        // item.
        if (reports_off(app)) {
            return false;
        }
        if (!still_wanted(app, item)) {
            return true;
        }
        auto outcome = client.send_crash_report(item.built.payload);
        // Taken only now, because a request may be slow and would block everyone who files a
        // report. `continue` releases it before the second request.
        const auto lock = reports.lock();
        // The item may have been withdrawn during the request; its answer is then discarded and
        // nothing is written back, which would bring the file to life again.
        if (!still_wanted(app, item)) {
            return true;
        }
        // An item without a log can't be made smaller and goes on to take_answer, which drops it.
        if (std::holds_alternative<report::outcome::TooLarge>(outcome) && !shrunk && item.built.payload.log_gz_b64) {
            item.built.payload.log_gz_b64.reset();
            item.built.log.clear();
            shrunk = true;
            continue;
        }
        return take_answer(reports.queue(), item, outcome, now, result);
    }
}

/// Sends the due items in id order until one must wait, or reports are switched off. An item that has gone meanwhile
/// is passed over.
void send_due(AppState& app, const report::ReportClient& client, std::int64_t now, PassResult& result)
{
    // The list and `now` are fixed for the pass; what is queued or falls due meanwhile waits for
    // the next one.
    for (auto& item : app.part<Reports>().queue().list_report_dir(report::Folder::queue)) {
        if (item.next_at <= now && !send_item(app, client, now, std::move(item), result)) {
            return;
        }
    }
}

void tell(AppState& app, const PassResult& result)
{
    auto& reports = app.part<Reports>();
    for (const auto& [item, answer] : result.accepted) {
        log::out("[q7] báo lỗi đã gửi: {} ({}){}", answer.report_id, item.built.payload.kind,
                 answer.known_issue ? " — lỗi đã biết" : "");
        // Settled before the event is sent, so that a page which reads the record on "sent" finds
        // the answer in it.
        settle_report(app, item, &answer);
        reports.set_last_report_id(answer.report_id);
        emit_report_event(app, {.kind = "sent",
                                .instance = item.instance,
                                .pending = std::nullopt,
                                .report_id = answer.report_id,
                                .known_issue = answer.known_issue});
    }
    for (const auto& [item, reason] : result.dropped) {
        report_dropped(app, item, reason);
    }
    if (result.wait_end) {
        log::out("[q7] báo lỗi: máy chủ yêu cầu chờ tới {} (rate_limited/busy)", *result.wait_end);
    }
}

void run_report_sender(AppState& app, const std::stop_token& stop)
{
    if (!sleep_for(stop, report_start_delay())) {
        return;
    }
    // Stays outside the block below, because file_report takes the same lock. Coming before the
    // loop, it lets the first pass find these reports in the queue.
    file_panic_reports(app);
    auto& reports = app.part<Reports>();
    {
        const auto lock = reports.lock();
        reports.queue().clear_retry_waits();
    }
    while (!stop.stop_requested()) {
        if (crash_report_mode(app) == ReportMode::never) {
            // No time limit here: whatever switches reports on again has to call Reports::wake, or
            // the sender sleeps on.
            reports.wait(stop, std::nullopt);
            continue;
        }
        run_report_pass(app);
        const auto due = reports.queue().next_due_time();
        if (!due) {
            reports.wait(stop, std::nullopt);
            continue;
        }
        // The lower bound keeps the loop from spinning when an item is already due, as after a
        // pass that ended early; the upper one makes it look again at least once an hour.
        const auto seconds = std::clamp<std::int64_t>(*due - report::report_now(), 5, 3600);
        reports.wait(stop, std::chrono::seconds(seconds));
    }
}

} // namespace

report::ReportClient new_report_client(AppState& app)
{
    const auto arch = enum_name(cached_hardware_info(app).hardware.arch);
    return {net::HttpClient(net::HttpConfig::from_env(), app.quitting()), report::report_user_agent(arch)};
}

Duration report_start_delay()
{
    const auto value = os::env("Q7_REPORT_DELAY_MS").value_or("");
    // "+250" counts as 250, while "-5" or "soon" is no number and gives the default of 20 seconds.
    const auto digits = text::strip_prefix(value, "+").value_or(value);
    const auto millis = text::is_digits(digits) ? text::to_number<std::uint64_t>(digits) : std::nullopt;
    return millis ? Duration(static_cast<Duration::rep>(std::min<std::uint64_t>(*millis, INT64_MAX))) : 20s;
}

void start_report_sender(AppState& app)
{
    app.run_in_background("report sender", [&app] { run_report_sender(app, app.quitting()); });
}

std::optional<std::int64_t> run_report_pass(AppState& app)
{
    // Lets one pass run at a time, or two could send the same item. It is taken before the
    // folder's lock and held across the requests, which the folder's lock is not.
    static std::mutex passing;
    const std::scoped_lock exclusive(passing);
    auto& reports = app.part<Reports>();
    const auto& queue = reports.queue();
    if (queue.list_report_dir(report::Folder::queue).empty()) {
        return std::nullopt;
    }
    const auto client = new_report_client(app);
    PassResult result;
    {
        const auto lock = reports.lock();
        // Pruned items join the result, so `tell` reports them even when a backoff keeps this pass
        // from sending.
        for (auto& item : queue.prune_queue()) {
            result.dropped.push_back({std::move(item), "pruned"});
        }
    }
    const auto now = report::report_now();
    // A backoff that ends exactly now no longer holds.
    if (const auto backoff = queue.read_backoff(); backoff > now) {
        result.wait_end = backoff;
    } else {
        send_due(app, client, now, result);
    }
    tell(app, result);
    return result.wait_end;
}

} // namespace q7::app
