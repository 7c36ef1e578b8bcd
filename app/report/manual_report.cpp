/*
 * Runs the form by which the player writes a report. Opening it takes a screenshot, keeps that in
 * the app's `ManualShot`, and returns the redacted log and other context for display. Submitting
 * builds the log anew, takes the kept screenshot if asked to, strips private names from the text
 * and sends everything in one call. Both steps tell the instance that was given from the one
 * resolved, which may be the selected instance instead: the crash reference follows the first, the
 * log the second.
 */
#include "app/report/manual_report.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/settings.hpp"
#include "app/diag/support_text.hpp"
#include "app/report/reports.hpp"
#include "app/report/sender.hpp"
#include "app/updater/updater.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-model/product.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/files.hpp"
#include "q7-report/manual.hpp"
#include "q7-store/instances.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace q7::app {
namespace {

// In bytes of PNG, 3145728 in all; a picture of exactly this size still goes.
constexpr std::size_t longest_shot = 3 * 1024 * 1024;
/// Pixels along either side; a window beyond it is taken as a mistake of the system, not something to send.
constexpr std::uint32_t widest_shot = 4096;
// A category outside this list is sent as "other".
constexpr std::array categories{"crash", "install", "update", "account", "mods", "performance", "other", "privacy"};

/// The screenshot taken when the form opened, until a report has gone with it.
struct ManualShot {
    // Replaced at each opening of the form and cleared after a successful submit; a failed one
    // leaves it for the next try.
    Guarded<std::optional<std::string>> png;
};

struct ManualContext {
    std::string log;
    std::optional<std::string> crash_ref;
    std::optional<std::string> instance;
    std::optional<std::string> instance_name;
    std::string app_version;
    std::string os;
    std::optional<std::string> shot;
    // The size of the PNG itself, not of the longer data URL in `shot`.
    std::uint64_t shot_bytes = 0;
};
Q7_RECORD(ManualContext, log, crash_ref, instance, instance_name, app_version, os, shot, shot_bytes);

struct ManualArgs {
    std::string description;
    std::string steps;
    std::string email;
    std::string category;
    bool attach_log = false;
    bool attach_shot = false;
    std::optional<std::string> instance;
};
Q7_RECORD(ManualArgs, description, steps, email, category, attach_log, attach_shot, instance);

Q7_RECORD(report::Submitted, code, status_url);

// Missing and empty text both mean that no instance was given. Text that is not a valid relative
// path is an error, which ends the command.
Result<std::optional<std::string>> given_instance(const std::optional<std::string>& text)
{
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return TRY(normalize_rel_path(*text)).str();
}

std::optional<std::string> crash_ref(AppState& app, const std::optional<std::string>& instance)
{
    // There is no fallback to the selected instance, whose crash may have nothing to do with this
    // report.
    const auto crash = instance ? diag::load_last_crash(app.paths(), *instance) : std::nullopt;
    return crash ? crash->report_id : std::nullopt;
}

std::string manual_log(AppState& app, const std::optional<std::string>& resolved)
{
    // The summary line is there even without an instance; the diagnosis follows when there is one.
    auto log = report_summary_line(app);
    if (resolved) {
        if (const auto text = diagnosis_text(app, *resolved)) {
            log += *text;
        }
    }
    return log;
}

std::string instance_name_or_id(AppState& app, const std::string& id)
{
    const auto instance = app.instances().load(id);
    return instance ? instance->name : id;
}

Result<ManualContext> report_manual_context(AppState& app, const std::optional<std::string>& instance)
{
    auto picture = app.desktop().snapshot_main_window();
    // Both sides must be from 1 to 4096: 1920×1080 passes, 5120×1440 does not, and neither does an
    // empty picture. A refused picture also clears the one kept from an earlier opening, so an old
    // view cannot go with a new report.
    const auto within = [](std::uint32_t side) { return side >= 1 && side <= widest_shot; };
    const auto shot = picture && within(picture->width) && within(picture->height)
                          ? std::optional(std::move(picture->png))
                          : std::nullopt;
    *app.part<ManualShot>().png.lock() = shot;
    const auto given = TRY(given_instance(instance));
    // Used for the log and its redaction, so the form has a diagnosis to show even when it was
    // opened without an instance.
    const auto resolved = resolve_report_instance(app, given);
    return ManualContext{
        .log = report_redactor(app, resolved).redact_log(manual_log(app, resolved)),
        .crash_ref = crash_ref(app, given),
        .instance = given,
        .instance_name = given ? std::optional(instance_name_or_id(app, *given)) : std::nullopt,
        .app_version = std::string(product_version()),
        .os = "linux",
        .shot = shot ? std::optional(png_data_url(*shot)) : std::nullopt,
        .shot_bytes = shot ? shot->size() : 0,
    };
}

ErrorInfo failure_error(const report::SubmitFailure& failure)
{
    // Status 0 stands for no HTTP answer and becomes a network error. A failure with code "x",
    // status 429 and a retry after 30 becomes an http error with the reason "report_x" and
    // `retryAfter` "30".
    auto error =
        ErrorInfo(failure.status != 0 ? ErrorCode::http : ErrorCode::network, failure.message.value_or(failure.code))
            .with_detail("reason", "report_" + failure.code);
    if (failure.retry_after) {
        error = std::move(error).with_detail("retryAfter", std::to_string(*failure.retry_after));
    }
    if (failure.field) {
        error = std::move(error).with_detail("field", *failure.field);
    }
    return error;
}

Result<report::Submitted> report_manual_submit(AppState& app, const ManualArgs& args)
{
    const auto description = text::trim(args.description);
    // Counted in characters after trimming, so "  too slow  " has 8 and is refused. The steps may
    // be empty and are counted untrimmed.
    const auto length = text::char_count(description);
    if (length < 10 || length > 5000 || text::char_count(args.steps) > 5000) {
        return ErrorInfo(ErrorCode::other, "describe the problem in 10–5000 characters")
            .with_detail("reason", "reportLength");
    }
    const auto given = TRY(given_instance(args.instance));
    const auto category = std::ranges::find(categories, args.category) != categories.end() ? args.category : "other";
    const auto resolved = resolve_report_instance(app, given);
    const auto redactor = report_redactor(app, resolved);

    report::ManualReport manual{.category = category, .email = std::string(text::trim(args.email))};
    diag::PrivateNames names;
    if (args.attach_log) {
        const auto log = manual_log(app, resolved);
        // Names found in the log are joined with the known ones and used for the typed text too,
        // so a name that the log gave away also leaves the description and the steps.
        names = redactor.find_names(log);
        names.insert(names.end(), redactor.literals().begin(), redactor.literals().end());
        manual.files.push_back({.name = "launcher-log.txt.gz",
                                .mime = "application/gzip",
                                .bytes = report::gzip_bytes(redactor.redact(log, names))});
    }
    if (args.attach_shot) {
        // A copy, so the lock is not held during the upload. A picture that is missing or too
        // large is left out, and the report goes without it.
        const auto shot = app.part<ManualShot>().png.copy();
        if (shot && shot->size() <= longest_shot) {
            manual.files.push_back({.name = "launcher-window.png", .mime = "image/png", .bytes = *shot});
        }
    }
    // Known names leave the typed text even without the log, which found them.
    if (names.empty()) {
        names = redactor.literals();
    }
    manual.description = redactor.redact(description, names);
    manual.steps = redactor.redact(text::trim(args.steps), names);
    manual.app_version = std::string(product_version());
    manual.os = "linux";
    manual.crash_ref = crash_ref(app, given);
    manual.install_id = install_id(app.paths().home());

    auto outcome = report::submit_manual_report(new_report_client(app), manual);
    if (auto* failure = std::get_if<report::SubmitFailure>(&outcome)) {
        // Returns before the screenshot is cleared, so that the player can send again with it.
        return failure_error(*failure);
    }
    auto& submitted = std::get<report::Submitted>(outcome);
    log::line("[q7] báo cáo thủ công đã gửi: {}", submitted.code);
    app.part<ManualShot>().png.lock()->reset();
    return std::move(submitted);
}

} // namespace

std::string report_summary_line(AppState& app)
{
    const auto facts = machine_facts(app);
    // A fact that is not known prints as empty text, or as 0 for the RAM, so the line keeps its
    // shape.
    return fmt::format("Korvane Launcher {} ({}) · {} {} · {} · RAM {} GB · CPU {} · GPU {}\n", facts.app_version,
                       facts.channel, facts.os, facts.os_version.value_or(""), facts.arch, facts.ram_gb.value_or(0),
                       facts.cpu_tier.value_or(""), facts.gpu_tier.value_or(""));
}

std::optional<std::string> resolve_report_instance(AppState& app, const std::optional<std::string>& instance)
{
    // The selected instance steps in when none is given, not when the given one has no record:
    // that yields nothing. The path check comes before the id is used to build a file path.
    auto id = instance ? instance : app.settings().current().selected_instance;
    if (!id || !normalize_rel_path(*id) || !os::is_file(app.paths().instance_json_path(*id))) {
        return std::nullopt;
    }
    return id;
}

void register_manual_report_commands(Commands& commands)
{
    commands.async("report_manual_context", report_manual_context, {"instance"});
    commands.async("report_manual_submit", report_manual_submit, {"args"});
}

} // namespace q7::app
