/*
 * Carries a panic of the launcher over to a later start. The panic handler and the terminate
 * handler both end in write_panic_report, which leaves one JSON record in the `reports` folder of
 * the data directory. At the later start file_panic_reports takes the records back, renders them
 * as text and passes them to file_report. The two halves share nothing but the folder, the file
 * name pattern and the record's keys, so a change to any of these has to be made on both sides.
 */
#include "app/report/panic_reports.hpp"

#include "app/core/app_state.hpp"
#include "app/diag/support_text.hpp"
#include "app/report/reports.hpp"
#include "q7-base/record.hpp"
#include "q7-model/product.hpp"
#include "q7-os/file.hpp"
#include "q7-os/files.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <exception>

namespace q7::app {
namespace {

struct PanicRecord {
    std::int64_t at = 0;
    std::string location;
    std::string message;
    std::string thread;
    std::string version;
};
Q7_RECORD_WITH(PanicRecord, (snake_case), at, location, message, thread, version);

std::string thread_name()
{
    std::array<char, 64> name{};
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) == 0 && name[0] != '\0') {
        return name.data();
    }
    return "?";
}

// A terminate handler takes no arguments and captures nothing, so what on_terminate needs has to
// live here.
fs::path panic_data_dir;
std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void on_terminate()
{
    // The exception is null when terminate was called directly or, for example, by destroying a
    // joinable thread.
    auto panic = std::current_exception()
                     ? panic_of_current_exception("terminate")
                     : Panic{.task = "terminate", .message = "terminate called without an active exception"};
    write_panic_report(panic_data_dir, panic);
    if (previous_terminate) {
        previous_terminate();
    }
    // Reached without a previous handler, or when it returned; a terminate handler must not
    // return.
    std::abort();
}

} // namespace

void write_panic_report(const fs::path& data_dir, const Panic& panic)
{
    const auto time = now();
    // A clock set before 1970 would give a negative time; it is stored as 0.
    const PanicRecord record{.at = std::max<std::int64_t>(unix_seconds(time), 0),
                             .location = panic.location.empty() ? "?" : panic.location,
                             .message = panic.message.empty() ? "panic" : panic.message,
                             .thread = thread_name(),
                             .version = std::string(product_version())};
    const auto folder = data_dir / "reports";
    (void)os::create_dirs(folder);
    if (auto file = os::File::create(folder / fmt::format("panic-{}.json", time.time_since_epoch().count()))) {
        (void)file->write(json::compact(record));
    }
}

void install_panic_hook(const fs::path& data_dir)
{
    // Set before std::set_terminate, as on_terminate may run from then on.
    panic_data_dir = data_dir;
    set_panic_handler([data_dir](const Panic& panic) { write_panic_report(data_dir, panic); });
    previous_terminate = std::set_terminate(on_terminate);
}

std::vector<json::Value> take_panic_reports(const fs::path& data_dir)
{
    std::vector<json::Value> records;
    const auto entries = os::list_dir(data_dir / "reports");
    if (!entries) {
        return records;
    }
    for (const auto& entry : *entries) {
        const auto name = entry.path.filename().string();
        // Reports keeps its queue in the same folder under the home directory, so files with other
        // names are left alone.
        if (!name.starts_with("panic-") || !name.ends_with(".json")) {
            continue;
        }
        if (const auto text = os::read_file(entry.path)) {
            if (auto value = json::parse(*text, entry.path.native())) {
                records.push_back(std::move(*value));
            }
        }
        (void)os::remove_file(entry.path);
    }
    return records;
}

std::string panic_report_text(const json::Value& record)
{
    // A record that is no object, a missing key and a value that is not text all end as "?".
    const auto member = [&](std::string_view key) {
        const auto* value = record.is_object() ? record.find(key) : nullptr;
        return value && value->text() ? std::string(*value->text()) : std::string("?");
    };
    return fmt::format("launcher panic (version {}): {}\n  at {}\n  thread: {}", member("version"), member("message"),
                       member("location"), member("thread"));
}

void file_panic_reports(AppState& app)
{
    // The files are gone before the mode is looked at. It is read again for each record, so
    // switching reports off midway stops the rest.
    for (const auto& record : take_panic_reports(app.paths().home())) {
        if (crash_report_mode(app) == ReportMode::never) {
            continue;
        }
        const report::LauncherErrorFacts facts{.label = "launcher_error",
                                               .message = panic_report_text(record),
                                               .log = "",
                                               .mc = std::nullopt,
                                               .loader = std::nullopt};
        file_report(app,
                    report::build_launcher_error_payload(machine_facts(app), facts, report_redactor(app, std::nullopt)),
                    std::nullopt);
    }
}

} // namespace q7::app
