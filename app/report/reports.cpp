/*
 * Turns game crashes and failed jobs into reports and puts them in the reports folder. Background
 * jobs gather the facts and build a payload; file_report then checks the mode, takes the folder's
 * lock, looks for a recent report with the same fingerprint, and either keeps the new one for
 * consent or queues it and wakes the sender. The outcome is mirrored in the instance's last-crash
 * record, which names the waiting report by its id, and in a `q7-report` event. settle_report
 * takes that id out again once the report is finished. The sender's wake-up flag has a mutex of
 * its own, apart from the folder's.
 */
#include "app/report/reports.hpp"

#include "app/core/app_state.hpp"
#include "app/diag/fix_job.hpp"
#include "app/diag/support_text.hpp"
#include "app/perf/machine_facts.hpp"
#include "app/updater/updater.hpp"
#include "q7-base/log.hpp"
#include "q7-base/random.hpp"
#include "q7-base/text.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace q7::app {
namespace {

// Rates the GPU with the most video memory; of two with the same amount the later one in the list
// wins. By memory alone 1024 MB is low, 4096 MB is mid and 6144 MB is high, while a best of 0 MB
// counts as unknown.
std::string gpu_tier(const perf::HardwareInfo& hardware)
{
    const perf::GpuInfo* best = nullptr;
    for (const auto& gpu : hardware.gpus) {
        if (!best || gpu.vram_mb >= best->vram_mb) {
            best = &gpu;
        }
    }
    if (!best || best->vram_mb == 0) {
        return "unknown";
    }
    const auto name = text::to_lower(best->name);
    // The name outweighs the memory: an "Intel HD" adapter that claims 4096 MB is still low. The
    // name is in lower case by now, so anything added here must be too.
    if (best->vram_mb < 2048 || name.contains("intel(r) hd") || name.contains("intel hd")) {
        return "low";
    }
    return best->vram_mb < 6144 ? "mid" : "high";
}

// Up to 3 cores are low, 4 to 7 mid, 8 and more high; 0 stands for a count that could not be told.
std::string cpu_tier(std::uint32_t cores)
{
    return cores == 0 ? "unknown" : cores < 4 ? "low" : cores < 8 ? "mid" : "high";
}

std::optional<std::string> kernel_version()
{
    auto release = os::system_info().release;
    return release.empty() ? std::nullopt : std::optional(std::move(release));
}

/// The first piece of the mod that the diagnosis blames.
std::optional<std::string> suspect_mod(const diag::LastCrash& crash)
{
    if (!crash.diagnosis) {
        return std::nullopt;
    }
    const auto& vars = crash.diagnosis->vars;
    const std::string* value = nullptr;
    // `mod` goes before `mods`, and the arguments of the suggested fix count only when the
    // diagnosis has neither. A value that is found ends the search, even if it turns out to hold
    // no piece.
    if (const auto found = vars.find("mod"); found != vars.end()) {
        value = &found->second;
    } else if (const auto many = vars.find("mods"); many != vars.end()) {
        value = &many->second;
    } else if (const auto& fix = crash.diagnosis->fix; fix && fix->args.contains("mods")) {
        value = &fix->args.at("mods");
    }
    if (!value) {
        return std::nullopt;
    }
    // "Sodium, Iris" gives "sodium". A space separates too, so "Fabric API" gives just "fabric".
    const auto pieces = text::split_any(*value, ", \t\r\n");
    return pieces.empty() ? std::nullopt : std::optional(text::to_lower(pieces.front()));
}

std::optional<Instance> load_instance(AppState& app, std::string_view id)
{
    auto instance = app.instances().load(id);
    return instance ? std::optional(std::move(*instance)) : std::nullopt;
}

/// Changes the record of the crash that a report belongs to, while it is still the instance's last.
void mark_crash(AppState& app, std::string_view instance, std::optional<Timestamp> crash,
                const std::function<void(diag::LastCrash&)>& change)
{
    // Without a time the report is not of a crash, and no record is touched. A record that can't
    // be saved is logged but does not stop the filing.
    if (crash) {
        log::if_failed(diag::change_last_crash(app.paths(), instance, *crash, change), "last crash not saved",
                       log::Stream::output);
    }
}

/// The record no longer waits for the report `id`.
void forget_report(diag::LastCrash& crash, std::string_view id)
{
    // Each field is compared on its own, so the id of another report in the other field survives.
    for (auto* named : {&crash.pending_report, &crash.queued_report}) {
        if (*named == id) {
            named->reset();
        }
    }
}

// The first line names the job, the error code and the message; the context follows with one
// indented line per entry, so `file` = `a.jar` adds "  file: a.jar". The entry `log` is left out.
std::string failure_message(std::string_view kind, const ErrorInfo& error)
{
    auto message = fmt::format("{}: [{}] {}", kind, text::capitalized(enum_name(error.code)), error.message);
    for (const auto& [key, value] : error.context) {
        if (key != "log") {
            message += fmt::format("\n  {}: {}", key, value);
        }
    }
    return message;
}

/// A report like this one has been accepted: the crash that it is of takes the service's answer.
void tell_repeat(AppState& app, const report::Seen& hit, const std::optional<std::string>& instance,
                 std::optional<Timestamp> crash)
{
    // Without an instance there is no record to change, and a hit with neither an id nor a known
    // issue has nothing to tell.
    if (!instance || (!hit.report_id && !hit.known_issue)) {
        return;
    }
    mark_crash(app, *instance, crash, [&](diag::LastCrash& record) {
        // Both are assigned as they stand, so the one that the hit lacks is cleared in the record.
        record.report_id = hit.report_id;
        record.known_issue = hit.known_issue;
    });
    emit_report_event(app, {.kind = "sent",
                            .instance = instance,
                            .pending = std::nullopt,
                            .report_id = hit.report_id,
                            .known_issue = hit.known_issue});
}

// The item is stored first, because the crash record and the "ask" event both need its id. When
// storing fails neither happens, so the page is not asked about a report that does not exist.
Result<report::Filed> keep_for_consent(AppState& app, report::Built built, const std::optional<std::string>& instance,
                                       std::optional<Timestamp> crash)
{
    auto filed = app.part<Reports>().queue().add_pending_report(std::move(built), instance);
    if (!filed) {
        log::out("[q7] báo lỗi: không ghi được gói chờ: {}", filed.error().message);
        return filed;
    }
    const auto& id = filed->item.id;
    if (instance) {
        mark_crash(app, *instance, crash, [&](diag::LastCrash& record) { record.pending_report = id; });
    }
    emit_report_event(
        app,
        {.kind = "ask", .instance = instance, .pending = id, .report_id = std::nullopt, .known_issue = std::nullopt});
    return filed;
}

// Works in the order of keep_for_consent, but the id goes to `queued_report`, and the event
// carries no id because there is nothing for the player to answer.
Result<report::Filed> queue_to_send(AppState& app, report::Built built, const std::optional<std::string>& instance,
                                    std::optional<Timestamp> crash)
{
    auto filed = app.part<Reports>().queue().enqueue_new_report(std::move(built), "always", instance);
    if (!filed) {
        log::out("[q7] báo lỗi: không ghi được hàng đợi: {}", filed.error().message);
        return filed;
    }
    if (instance) {
        mark_crash(app, *instance, crash, [&](diag::LastCrash& record) { record.queued_report = filed->item.id; });
    }
    emit_report_event(app, {.kind = "queued",
                            .instance = instance,
                            .pending = std::nullopt,
                            .report_id = std::nullopt,
                            .known_issue = std::nullopt});
    return filed;
}

} // namespace

ReportMode crash_report_mode(const Settings& settings)
{
    if (!settings.telemetry || settings.crash_reports == CrashReports::never) {
        return ReportMode::never;
    }
    return settings.crash_reports == CrashReports::always ? ReportMode::always : ReportMode::ask;
}

ReportMode crash_report_mode(AppState& app)
{
    return crash_report_mode(app.settings().current());
}

Reports::Reports(AppState& app) : queue_(app.paths().home() / "reports") {}

void Reports::wake()
{
    {
        // Set under the mutex that wait() holds while it tests the flag. Otherwise the flag could
        // change between the test and the sleep, and the notification would be lost.
        const std::scoped_lock lock(waking_);
        wake_given_ = true;
    }
    woken_.notify_one();
}

void Reports::wait(const std::stop_token& stop, std::optional<Duration> longest)
{
    std::unique_lock lock(waking_);
    // The flag as predicate sends a spurious wake-up back to sleep and lets an earlier wake() end
    // the wait at once. Why the wait ended is not returned, so the caller has to look at its stop
    // token itself.
    const auto woken = [&] { return wake_given_; };
    if (longest) {
        woken_.wait_for(lock, stop, *longest, woken);
    } else {
        woken_.wait(lock, stop, woken);
    }
    // Still under the lock. Several calls of wake() before this point count as one.
    wake_given_ = false;
}

report::MachineFacts machine_facts(AppState& app)
{
    const auto& hardware = cached_hardware_info(app).hardware;
    const auto channel = os::env("Q7_REPORT_CHANNEL").value_or("");
    // A channel that is not one of these three is reported as "beta".
    static const std::set<std::string, std::less<>> channels{"stable", "beta", "dev"};
    // Initialised at the first call and kept for the life of the process.
    static const std::string id = install_id(app.paths().home());
    // `ram_gb` is rounded to the nearest whole number by adding half a unit: 7900 MB gives 8412 /
    // 1024 = 8, and 7400 MB gives 7912 / 1024 = 7. The minimum keeps the cast to 32 bits from
    // wrapping.
    return {
        .app_version = std::string(product_version()),
        .os = "linux",
        .os_version = kernel_version(),
        .arch = std::string(enum_name(hardware.arch)),
        .channel = channels.contains(channel) ? channel : "beta",
        .install_id = id,
        .ram_gb = static_cast<std::uint32_t>(std::min<std::uint64_t>((hardware.ram_total_mb + 512) / 1024, UINT32_MAX)),
        .cpu_tier = cpu_tier(hardware.cores),
        .gpu_tier = gpu_tier(hardware),
    };
}

std::vector<diag::LogSource> collect_report_logs(AppState& app, std::string_view instance, const diag::LastCrash& crash)
{
    return collect_crash_logs(app, instance, crash);
}

report::Built assemble_game_crash(AppState& app, const Instance& instance, const diag::LastCrash& crash)
{
    const auto game_dir = app.paths().game_dir(instance.id);
    // An instance without a loader version reports its loader profile id in that place. Without a
    // diagnosis both the rule and the suspect stay empty.
    report::GameCrashFacts facts{
        .mc = instance.mc,
        .loader = std::string(enum_name(instance.loader.loader)),
        .mods = report::list_report_mods(game_dir),
        .logs = collect_report_logs(app, instance.id, crash),
        .loader_version = instance.loader.version ? instance.loader.version : instance.loader_profile_id,
        .rule = crash.diagnosis ? std::optional(crash.diagnosis->rule_id) : std::nullopt,
        .suspect = suspect_mod(crash),
        .exit_code = crash.exit_code,
    };
    return report::build_game_crash_payload(machine_facts(app), facts, report_redactor(app, instance.id), true);
}

void emit_report_event(AppState& app, const ReportEvent& event)
{
    app.emit(report_event, event);
}

void mark_last_crash(AppState& app, std::string_view instance, std::string_view id,
                     const std::function<void(diag::LastCrash&)>& change)
{
    log::if_failed(diag::update_last_crash(app.paths(), instance,
                                           [&](diag::LastCrash& crash) {
                                               // Compared inside the update, on the very record
                                               // that would be changed, so a newer crash that names
                                               // other reports is left as it is.
                                               if (crash.pending_report != id && crash.queued_report != id) {
                                                   return false;
                                               }
                                               change(crash);
                                               return true;
                                           }),
                   "last crash not saved", log::Stream::output);
}

// Matches by id through mark_last_crash, so settling an item twice does no harm: after the first
// call neither field names it any more. `accepted` is null for a report that went without an
// answer.
void settle_report(AppState& app, const report::QueueItem& item, const report::outcome::Accepted* accepted)
{
    if (!item.instance) {
        return;
    }
    mark_last_crash(app, *item.instance, item.id, [&](diag::LastCrash& crash) {
        forget_report(crash, item.id);
        // The crash's own report is the one that the crash card names; another only stops waiting there.
        if (accepted && item.built.payload.kind == "game_crash") {
            crash.report_id = accepted->report_id;
            crash.known_issue = accepted->known_issue;
        }
    });
}

// The reason appears only in the log line; the event does not carry it.
void report_dropped(AppState& app, const report::QueueItem& item, std::string_view reason)
{
    log::out("[q7] báo lỗi bị bỏ ({}) — {}", reason, item.built.payload.kind);
    settle_report(app, item, nullptr);
    emit_report_event(app, {.kind = "dropped",
                            .instance = item.instance,
                            .pending = std::nullopt,
                            .report_id = std::nullopt,
                            .known_issue = std::nullopt});
}

void report_pruned(AppState& app, const std::vector<report::QueueItem>& items)
{
    for (const auto& item : items) {
        report_dropped(app, item, "pruned");
    }
}

void file_report(AppState& app, report::Built built, const std::optional<std::string>& instance,
                 std::optional<Timestamp> crash)
{
    auto& reports = app.part<Reports>();
    // Read once, so that the choice of folder and the wake-up below agree even if the setting
    // changes in between.
    const auto mode = crash_report_mode(app);
    if (mode == ReportMode::never) {
        return;
    }
    // Held until the function returns. The search for a repeat and the adding have to be one step,
    // or two jobs with the same fingerprint could both find nothing and both file. The mutex is
    // not recursive, so a caller must not hold it already.
    const auto lock = reports.lock();
    if (const auto hit = reports.queue().find_recent_report(built.fingerprint, report::report_now())) {
        log::out("[q7] báo lỗi: trùng dấu vân tay {} trong 24 h — không gửi lại", built.fingerprint);
        tell_repeat(app, *hit, instance, crash);
        return;
    }
    // `built` is moved from here on; the fingerprint is needed above, before the move.
    const auto filed = mode == ReportMode::ask ? keep_for_consent(app, std::move(built), instance, crash)
                                               : queue_to_send(app, std::move(built), instance, crash);
    if (!filed) {
        return;
    }
    // Adding an item can push others out of the folder. Their crashes would go on waiting for them
    // if they were not settled here.
    report_pruned(app, filed->dropped);
    // A report kept for consent gives the sender nothing to do, so only a queued one wakes it.
    if (mode == ReportMode::always) {
        reports.wake();
    }
}

void queue_game_crash_report(AppState& app, const std::string& instance, const diag::LastCrash& crash)
{
    // Spares the background job when reports are off. file_report asks again, since the setting
    // may change before the job runs.
    if (crash_report_mode(app) == ReportMode::never) {
        return;
    }
    // The instance id and the crash are copied because the caller's may be gone when the job runs.
    // `app` is held by reference and has to outlive the job.
    app.run_in_background("crash report", [&app, instance, crash] {
        const auto loaded = load_instance(app, instance);
        if (!loaded) {
            return;
        }
        // The time of the crash ties the report to its record: a newer crash of the same instance
        // will not take this report's id.
        file_report(app, assemble_game_crash(app, *loaded, crash), instance, crash.at);
    });
}

// Three filters run on the caller's thread: the kind of job, the reason in the error's context,
// and the error code together with the mode. Only what passes all of them costs a background job.
void report_task_failure(AppState& app, std::string_view kind, const std::optional<std::string>& instance,
                         const ErrorInfo& error)
{
    static const std::set<std::string, std::less<>> installs{"update", "launch", "install", "content", "modpack"};
    std::string label;
    if (installs.contains(kind)) {
        label = "install_fail";
    } else if (kind == "appupdate") {
        label = "update_fail";
    } else {
        return;
    }
    // Compared exactly, case included. A "launch" that failed with the reason "cancelled" ends
    // here, while one without a reason goes on.
    static const std::set<std::string, std::less<>> expected{"gameCrashed", "busy",    "busyUpdate", "badName",
                                                             "cancelled",   "noCrash", "signedOut",  "rate_limited",
                                                             "dataDirEnv",  "busyMove"};
    if (const auto reason = error.context.find("reason");
        reason != error.context.end() && expected.contains(reason->second)) {
        return;
    }
    if (error.code == ErrorCode::network || error.code == ErrorCode::offline ||
        crash_report_mode(app) == ReportMode::never) {
        return;
    }
    // The message is formatted in the capture, on the caller's thread, because `kind` is a view
    // and `error` a reference that need not live until the job runs.
    app.run_in_background("failure report", [&app, label, message = failure_message(kind, error), instance] {
        const auto loaded = instance ? load_instance(app, *instance) : std::nullopt;
        report::LauncherErrorFacts facts{
            .label = label, .message = message, .log = "", .mc = std::nullopt, .loader = std::nullopt};
        // Unlike a game crash, a failure is reported even when its instance can't be loaded, for
        // instance after a failed install; it then lacks the game version and the loader.
        if (loaded) {
            facts.mc = loaded->mc;
            facts.loader = std::string(enum_name(loaded->loader.loader));
        }
        auto built = report::build_launcher_error_payload(machine_facts(app), facts, report_redactor(app, instance));
        // Not of a crash: the crash card's question and answer stay its own crash's.
        file_report(app, std::move(built), instance);
    });
}

void drop_all_reports(AppState& app)
{
    auto& reports = app.part<Reports>();
    const auto& queue = reports.queue();
    std::vector<report::QueueItem> dropped;
    {
        // Covers the listing and the deleting, so no report can be filed in between and be missed.
        // An item that is being sent right now is caught by send_item, which looks for its file
        // again once it has the answer and the lock.
        const auto lock = reports.lock();
        dropped = queue.drop_pending_reports();
        for (auto& item : queue.list_report_dir(report::Folder::queue)) {
            (void)os::remove_file(queue.file(report::Folder::queue, item.id));
            dropped.push_back(std::move(item));
        }
    }
    // Done after the lock is released, as settling changes the instances' records and not the
    // folder. Unlike report_dropped, this sends no event.
    for (const auto& item : dropped) {
        settle_report(app, item, nullptr);
    }
}

} // namespace q7::app
