/*
 * Drives crash and failure reporting from end to end: a report is built, filed, decided on by
 * command, and sent by `run_report_pass` to a local HTTP server. The settings decide whether a
 * filed report waits in the pending folder, goes to the queue or is not kept. The tests read the
 * outcome back from the queue's folders, from the instance's last-crash record, and from the
 * `q7-report` events. Passes are called directly, so every answer of the service is set up before
 * the pass that meets it. The `ReportClient` tests need no app and check the client, its reading
 * of answers and the start-up delay.
 */
#include "app/accounts/accounts.hpp"
#include "app/core/settings.hpp"
#include "app/report/panic_reports.hpp"
#include "app/report/reports.hpp"
#include "app/report/sender.hpp"
#include "app/tests/test_app.hpp"
#include "q7-os/files.hpp"
#include "tests/support/http_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace q7::app {
namespace {

using report::Folder;

/** Whether a time that was `seconds` ahead when it was set is still so, give or take the second that may have begun. */
bool seconds_ahead(std::int64_t difference, std::int64_t seconds)
{
    // With 60 asked for, 60 and 59 pass while 61 and 58 fail: the clock is read again after the
    // time was set, so the difference can have shrunk but not grown.
    return difference == seconds || difference == seconds - 1;
}

class Reporting : public TestApp {
protected:
    // Goes through the command, so what a change of settings brings with it happens as well, such
    // as the emptying of the folders when telemetry is turned off.
    void set(std::string_view patch)
    {
        test::must(call("set_settings", json::Object{{"patch", test::must(json::parse(patch, "patch"))}}));
    }

    // The fingerprint depends on kind and signature here, so the same pair twice makes a
    // duplicate. A test that needs separate reports must pass different signatures.
    report::Built built(std::string signature, std::string kind = "game_crash")
    {
        report::Built b;
        b.payload = report::new_crash_payload(machine, std::move(kind));
        b.payload.signature = signature;
        b.payload.log_gz_b64 = "H4sI";
        b.log = "the log";
        // `kind` was moved into the payload above, so it is read from there.
        b.fingerprint = report::crash_fingerprint(b.payload.kind, std::nullopt, signature, std::nullopt);
        return b;
    }

    /// When it was recorded.
    Timestamp crash_of(const std::string& instance, std::optional<std::string> pending = std::nullopt)
    {
        // Saves a fresh record, which replaces an earlier crash of the instance together with the
        // report ids it held. The returned time is what ties a report to this crash when it is
        // handed to `file_report`.
        diag::LastCrash crash{.at = now()};
        crash.pending_report = std::move(pending);
        test::must(diag::save_last_crash(app.paths(), instance, crash));
        return crash.at;
    }

    // Loaded anew on each call, so an expectation sees what has been saved since. The instance
    // needs a saved record, because the result is dereferenced as it comes.
    diag::LastCrash last_crash(const std::string& instance) { return *diag::load_last_crash(app.paths(), instance); }

    const report::ReportQueue& queue() { return app.part<Reports>().queue(); }

    report::MachineFacts machine{
        .app_version = "1", .os = "linux", .arch = "x64", .channel = "beta", .install_id = std::string(32, 'a')};
};

// Goes through the modes in one app: untouched settings make a report wait for consent, `always`
// queues it at once, and telemetry turned off outweighs both.
TEST_F(Reporting, ConsentDecidesWhereAReportGoes)
{
    const auto at = crash_of("a");
    file_report(app, built("boom"), "a", at);
    const auto pending = queue().list_report_dir(Folder::pending);
    ASSERT_EQ(pending.size(), 1U);
    EXPECT_EQ(last_crash("a").pending_report, pending[0].id);
    EXPECT_EQ(desktop.events("q7-report").back()["pending"].text(), pending[0].id);

    // The same signature gives the same fingerprint, so the second filing leaves a line on
    // standard output and nothing else: still one pending report and one event.
    testing::internal::CaptureStdout();
    file_report(app, built("boom"), "a");
    EXPECT_TRUE(testing::internal::GetCapturedStdout().contains("[q7] báo lỗi: trùng dấu vân tay"));
    EXPECT_EQ(queue().list_report_dir(Folder::pending).size(), 1U);
    EXPECT_EQ(desktop.events("q7-report").size(), 1U);

    set(R"({"crashReports": "always"})");
    // A new signature, so the duplicate check does not stop it. A queue of one shows that the
    // switch to `always` did not bring the pending report along.
    file_report(app, built("other"), std::nullopt);
    const auto queued = queue().list_report_dir(Folder::queue);
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued[0].built.payload.consent, "always");

    set(R"({"crashReports": "always", "telemetry": false})");
    // Telemetry is off although the mode still says `always`: both folders are emptied, the crash
    // record lets go of its report, and the next filing leaves nothing behind.
    EXPECT_TRUE(queue().list_report_dir(Folder::pending).empty() && queue().list_report_dir(Folder::queue).empty());
    EXPECT_EQ(last_crash("a").pending_report, std::nullopt);
    file_report(app, built("third"), std::nullopt);
    EXPECT_TRUE(queue().list_report_dir(Folder::queue).empty());
}

// Follows a report from its preview to consent for one sending, then shows that `never` clears
// whatever still waits.
TEST_F(Reporting, DecisionsOnPendingReports)
{
    // The trailing slashes have to go: the endpoint expected below has a single one between the
    // port and the path.
    const test::ScopedEnv url("Q7_REPORT_URL", "http://127.0.0.1:9///");
    const auto at = crash_of("a");
    file_report(app, built("boom"), "a", at);
    const auto id = queue().list_report_dir(Folder::pending).at(0).id;

    const auto preview = test::must(call("report_preview", json::Object{{"id", id}}));
    EXPECT_EQ(preview["endpoint"].text(), "http://127.0.0.1:9/api/v1/crash");
    // The JSON that is shown puts a note with the length in place of the packed log, four
    // characters in `built`; the readable log comes in a field of its own.
    EXPECT_TRUE(preview["json"].text()->contains("\"<4 characters: the log below"));
    EXPECT_EQ(preview["log"].text(), "the log");
    EXPECT_EQ(test::must(call("report_pending"))[0]["instanceName"].text(), "a");

    // Choices are matched by exact case. The refused call leaves the report pending, which is why
    // the next one can still decide it.
    EXPECT_EQ(call("report_decide", json::Object{{"id", id}, {"choice", "Once"}}).error().message,
              "choice must be once, always or never");
    test::must(call("report_decide", json::Object{{"id", id}, {"choice", "once"}}));
    // A preview covers reports that await a decision, so this one counts as gone although it now
    // lies in the queue.
    EXPECT_EQ(call("report_preview", json::Object{{"id", id}}).error().context.at("reason"), "reportGone");
    const auto queued = queue().list_report_dir(Folder::queue);
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued[0].built.payload.consent, "once");
    EXPECT_EQ(last_crash("a").queued_report, id);
    EXPECT_EQ(last_crash("a").pending_report, std::nullopt);
    EXPECT_EQ(test::must(call("report_status"))["queued"].u64(), 1U);

    file_report(app, built("second"), "a");
    // The id `x` names no report, and `never` works all the same: it removes the queued report as
    // well as the pending one, and leaves telemetry on.
    const auto settings = test::must(call("report_decide", json::Object{{"id", "x"}, {"choice", "never"}}));
    EXPECT_EQ(settings["crashReports"].text(), "never");
    EXPECT_EQ(settings["telemetry"].boolean(), true);
    EXPECT_TRUE(queue().list_report_dir(Folder::pending).empty() && queue().list_report_dir(Folder::queue).empty());
    EXPECT_EQ(last_crash("a").queued_report, std::nullopt);
    EXPECT_TRUE(test::must(call("report_pending")).items().empty());
}

/// The service answers each report in turn; what the queue holds afterwards tells how each answer ended.
TEST_F(Reporting, SenderEndsEachAnswerAsTheServiceAsks)
{
    test::HttpServer service;
    const test::ScopedEnv url("Q7_REPORT_URL", service.url());
    set(R"({"crashReports": "always"})");
    const auto at = crash_of("a");
    file_report(app, built("first"), "a", at);

    // After the 413 the client sends the report again without its log in the same pass. The 500
    // then answers that second request, so two requests count as one failed attempt.
    service.reply_in_turn("POST /api/v1/crash", {{.status = 413}, {.status = 500}});
    run_report_pass(app);
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_TRUE(requests[0].body.contains("log_gz_b64"));
    EXPECT_FALSE(requests[1].body.contains("log_gz_b64"));
    // A search backwards from position 0 can match at the start alone, which makes this a test of
    // the prefix.
    EXPECT_EQ(requests[1].header("user-agent").rfind("Korvane-Launcher/", 0), 0U);
    auto item = queue().list_report_dir(Folder::queue).at(0);
    EXPECT_EQ(item.attempts, 1U);
    // A first failure without a wait named by the service puts the report off by 60 seconds.
    EXPECT_TRUE(seconds_ahead(item.next_at - report::report_now(), 60));
    // The loss of the log is saved with the queued report, so a later attempt does not begin with
    // the oversized body again.
    EXPECT_FALSE(item.built.payload.log_gz_b64);

    // Without this the report would not be due for another minute, and the next pass would send
    // nothing.
    queue().clear_retry_waits();
    // A wait of -5 seconds is raised to one second, so a bad value cannot make the report due at
    // once.
    service.reply("POST /api/v1/crash", {.status = 500, .body = R"({"error":"busy","retry_after":-5})"});
    run_report_pass(app);
    EXPECT_TRUE(seconds_ahead(queue().list_report_dir(Folder::queue).at(0).next_at - report::report_now(), 1));

    queue().clear_retry_waits();
    service.reply("POST /api/v1/crash", {.status = 429, .headers = {{"Retry-After", "0"}}});
    // A 429 holds up the whole queue, not one report: its end is returned and also stored, where
    // later passes find it. The header's 0 is raised to one second too.
    const auto wait_end = run_report_pass(app);
    ASSERT_TRUE(wait_end);
    EXPECT_TRUE(seconds_ahead(*wait_end - report::report_now(), 1));
    EXPECT_EQ(queue().read_backoff(), *wait_end);
    service.forget_requests();
    // With 100 seconds of quiet still to go, the pass returns the end of the wait and sends
    // nothing. The earlier requests were forgotten first so that a count of zero proves it.
    queue().write_backoff(report::report_now() + 100);
    EXPECT_TRUE(run_report_pass(app));
    EXPECT_EQ(service.count(), 0U);

    // Zero lies in the past, so the shared wait is over. The 429 did not put off the report
    // itself, hence no retry wait needs clearing here.
    queue().write_backoff(0);
    service.reply("POST /api/v1/crash", {.status = 200, .body = R"({"report_id":"R-1","known_issue":null})"});
    run_report_pass(app);
    EXPECT_TRUE(queue().list_report_dir(Folder::queue).empty());
    EXPECT_EQ(last_crash("a").report_id, "R-1");
    EXPECT_EQ(last_crash("a").queued_report, std::nullopt);
    EXPECT_EQ(test::must(call("report_status"))["lastReport"].text(), "R-1");
    // `item` is a copy taken before the report left the queue, so its fingerprint still finds the
    // entry among the reports already seen.
    EXPECT_EQ(queue().read_seen().at(item.fingerprint).report_id, "R-1");

    // The new record names another report while two failed installs of the same instance are filed
    // without a crash time. The 400 ends both of them, and the crash record must come out
    // unchanged.
    crash_of("a", "another-report");
    file_report(app, built("failure", "install_fail"), "a");
    service.reply("POST /api/v1/crash", {.status = 400, .body = R"({"error":"bad_field"})"});
    file_report(app, built("second failure", "install_fail"), "a");
    run_report_pass(app);
    EXPECT_TRUE(queue().list_report_dir(Folder::queue).empty());
    EXPECT_EQ(last_crash("a").pending_report, "another-report");
    EXPECT_EQ(last_crash("a").queued_report, std::nullopt);
    EXPECT_EQ(last_crash("a").report_id, std::nullopt);
}

/// The crash card speaks of its own crash's report alone: a failed job of the instance waits elsewhere, whatever the
/// mode, and a report of an earlier crash never reaches the record of a later one.
TEST_F(Reporting, TheCrashCardNamesOnlyItsOwnReport)
{
    // The failure is filed in the background, so the lambda polls until the folder holds `waiting`
    // reports, a total and not an increase. A failed assertion leaves the lambda, not the test.
    const auto failed = [&](std::string_view kind, std::size_t waiting, Folder folder) {
        report_task_failure(app, kind, "a", ErrorInfo(ErrorCode::io, "cannot write"));
        ASSERT_TRUE(test::eventually([&] { return queue().list_report_dir(folder).size() == waiting; }));
    };
    const auto at = crash_of("a");
    file_report(app, built("boom"), "a", at);
    const auto own = last_crash("a").pending_report;
    ASSERT_TRUE(own);
    // Two pending reports now: the crash's own and the failed install.
    failed("install", 2, Folder::pending);
    EXPECT_EQ(last_crash("a").pending_report, own);

    test::HttpServer service;
    const test::ScopedEnv url("Q7_REPORT_URL", service.url());
    test::must(call("report_decide", json::Object{{"id", *own}, {"choice", "always"}}));
    EXPECT_EQ(last_crash("a").queued_report, own);
    // Three in the queue: the crash's report, the failed install that `always` moved along with
    // it, and this one.
    failed("content", 3, Folder::queue);
    EXPECT_EQ(last_crash("a").queued_report, own);
    // Reports go oldest first, so R-1 answers the crash's report. R-2 and R-3 answer the two
    // failures and must not replace it in the record.
    service.reply_in_turn("POST /api/v1/crash",
                          {{.status = 200, .body = R"({"report_id":"R-1","known_issue":{"title":"Lamps"}})"},
                           {.status = 200, .body = R"({"report_id":"R-2"})"},
                           {.status = 200, .body = R"({"report_id":"R-3"})"}});
    run_report_pass(app);
    EXPECT_EQ(last_crash("a").queued_report, std::nullopt);
    EXPECT_EQ(last_crash("a").report_id, "R-1");
    // The fallback turns a missing issue into a failed comparison instead of a read of an empty
    // optional.
    EXPECT_EQ(last_crash("a").known_issue.value_or(diag::KnownIssue{}).title, "Lamps");

    // The record now holds a newer crash while `at` is still the time of the first, so the late
    // report is queued without being linked to the record.
    crash_of("a");
    file_report(app, built("late"), "a", at);
    EXPECT_EQ(queue().list_report_dir(Folder::queue).size(), 1U);
    EXPECT_EQ(last_crash("a").queued_report, std::nullopt);
}

/// A report that the folder's limits push out stops waiting on its crash, whether it waited to be sent or for consent.
TEST_F(Reporting, AReportPushedOutOfTheFolderNoLongerWaits)
{
    // Rewrites the first listed report with an earlier creation time, so that an age limit is
    // passed without waiting for it.
    const auto age = [&](Folder folder, std::int64_t seconds) {
        auto item = queue().list_report_dir(folder).at(0);
        item.created -= seconds;
        test::must(queue().write_queue_item(folder, item));
    };
    set(R"({"crashReports": "always"})");
    // `crash_of` runs as an argument, so the record is on disk before the report that refers to it
    // is filed.
    file_report(app, built("stale"), "a", crash_of("a"));
    ASSERT_TRUE(last_crash("a").queued_report);
    age(Folder::queue, report::queue_max_age + 1);
    // For the queue it is the sending pass that applies the age limit. One second past it is
    // enough for the report to be dropped and an event to say so.
    run_report_pass(app);
    EXPECT_TRUE(queue().list_report_dir(Folder::queue).empty());
    EXPECT_EQ(last_crash("a").queued_report, std::nullopt);
    EXPECT_EQ(desktop.events("q7-report").back()["kind"].text(), "dropped");

    set(R"({"crashReports": "ask"})");
    file_report(app, built("unanswered"), "b", crash_of("b"));
    ASSERT_TRUE(last_crash("b").pending_report);
    age(Folder::pending, report::pending_max_age + 1);
    // For the pending folder the limit is applied when another report is filed: `newer` stays and
    // the aged one leaves, together with its mention in the crash record of `b`.
    file_report(app, built("newer"), std::nullopt);
    EXPECT_EQ(queue().list_report_dir(Folder::pending).size(), 1U);
    EXPECT_EQ(last_crash("b").pending_report, std::nullopt);
}

// The choice `never` arrives while the first report is on its way. A 500 otherwise keeps a report
// for another try; here it must not be written back, and the second report must not be sent from a
// list made earlier.
TEST_F(Reporting, NeverDuringASendKeepsTheReportsGone)
{
    test::HttpServer service;
    const test::ScopedEnv url("Q7_REPORT_URL", service.url());
    set(R"({"crashReports": "always"})");
    file_report(app, built("one"), std::nullopt);
    file_report(app, built("two"), std::nullopt);
    service.on("POST /api/v1/crash", [&](const test::HttpRequest&) {
        test::must(call("report_decide", json::Object{{"id", "x"}, {"choice", "never"}}));
        return test::HttpReply{.status = 500};
    });
    run_report_pass(app);
    EXPECT_EQ(service.count(), 1U);
    EXPECT_TRUE(queue().list_report_dir(Folder::queue).empty());
}

// The second of three reports loses its file while the first is being sent. Two requests show that
// the pass skips the missing one and goes on to the third.
TEST_F(Reporting, AReportThatVanishedIsSkippedAndTheOthersGo)
{
    test::HttpServer service;
    const test::ScopedEnv url("Q7_REPORT_URL", service.url());
    set(R"({"crashReports": "always"})");
    for (const auto* signature : {"one", "two", "three"}) {
        file_report(app, built(signature), std::nullopt);
    }
    const auto second = queue().list_report_dir(Folder::queue).at(1).id;
    service.on("POST /api/v1/crash", [&](const test::HttpRequest&) {
        (void)os::remove_file(queue().file(Folder::queue, second));
        return test::HttpReply{.status = 200, .body = R"({"report_id":"R"})"};
    });
    run_report_pass(app);
    EXPECT_EQ(service.count(), 2U);
    EXPECT_TRUE(queue().list_report_dir(Folder::queue).empty());
}

// Of four failed jobs one is reported: a launch that ended in a game crash, a failed world job and
// an install that failed on the network are left out, while an install that could not write is
// filed.
TEST_F(Reporting, FailedInstallsAreReportedAndExpectedFailuresAreNot)
{
    set(R"({"crashReports": "always"})");
    report_task_failure(app, "launch", std::nullopt,
                        ErrorInfo(ErrorCode::process, "closed").with_detail("reason", "gameCrashed"));
    report_task_failure(app, "world", std::nullopt, ErrorInfo(ErrorCode::io, "x"));
    report_task_failure(app, "install", std::nullopt, ErrorInfo(ErrorCode::network, "x"));
    report_task_failure(app, "install", "gone",
                        ErrorInfo(ErrorCode::io, "cannot write").with_detail("path", "/tmp/x").with_detail("log", "l"));
    // Filing happens in the background. Shutting down first settles that work, so the count below
    // also proves that the other three failures left nothing.
    ASSERT_TRUE(app.shut_down(deadline_in(30s)));
    const auto queued = queue().list_report_dir(Folder::queue);
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued[0].built.payload.kind, "install_fail");
    // The signature is made of the job, the error code, the message and then the details on lines
    // of their own. The `log` detail is kept out of it, `path` is not.
    EXPECT_EQ(queued[0].built.payload.signature, "install: [Io] cannot write\n  path: /tmp/x");
    // No crash record was ever saved for this instance, and the report carries its name all the
    // same.
    EXPECT_EQ(queued[0].instance, "gone");
}

// Submits a typed report with `attachLog` off and checks that the player's name is still replaced
// in the description.
TEST_F(Reporting, TypedTextLosesKnownNamesWithoutTheLog)
{
    test::HttpServer service;
    const test::ScopedEnv url("Q7_REPORT_URL", service.url());
    test::must(set_settings_nick(app, "Kestrel"));
    service.reply("GET /api/v1/pow", {.body = R"({"challenge":"c","bits":2})"});
    service.reply("POST /api/v1/report", {.status = 201, .body = R"({"code":"K-1","statusUrl":"u"})"});
    const auto args = [](std::string description) {
        return json::Object{{"args", json::Object{{"description", std::move(description)},
                                                  {"steps", ""},
                                                  {"email", ""},
                                                  {"category", "Crash"},
                                                  {"attachLog", false},
                                                  {"attachShot", true}}}};
    };
    // Five characters once the blanks are off, nine with them: the text is refused for its length
    // before the accepted one is sent.
    EXPECT_EQ(call("report_manual_submit", args("  short  ")).error().context.at("reason"), "reportLength");
    EXPECT_EQ(test::must(call("report_manual_submit", args("Kestrel cannot join")))["code"].text(), "K-1");
    const auto form = service.requests("POST /api/v1/report").at(0).form;
    EXPECT_EQ(form.find("description")->second, "<player> cannot join");
    EXPECT_EQ(form.find("category")->second, "other");
    // The form asked for a screenshot, but this test gives the desktop no picture, so the part is
    // missing and the report goes out without it.
    EXPECT_FALSE(form.contains("launcher-window.png"));
}

TEST_F(Reporting, AScreenshotBeyondItsBoundIsLeftOut)
{
    // A side of 4096 pixels is still kept and 4097 is not, for width and height alike, however
    // small the other side is. A picture without width is left out too.
    for (const auto& [width, height, kept] : std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>{
             {4096, 1, true}, {4097, 10, false}, {10, 4097, false}, {0, 10, false}}) {
        desktop.picture = WindowPicture{.png = "\x89PNG", .width = width, .height = height};
        const auto context = test::must(call("report_manual_context", json::Object{{"instance", nullptr}}));
        EXPECT_EQ(!context["shot"].is_null(), kept) << width << " x " << height;
    }
}

TEST_F(Reporting, LogsAreReadFromTheirEndAndPanicsBecomeReports)
{
    const auto log = home / "huge.log";
    {
        std::ofstream out(log);
        // Seeking far ahead leaves a hole of 64 GiB that takes next to no space where the file
        // system keeps sparse files. Reading the log from its start would not end in useful time.
        // The shift needs the `LL`, since the value does not fit an `int`.
        out.seekp(64LL << 30);
        out << "the end\n";
    }
    diag::LastCrash crash{.at = now()};
    crash.log_file = log.string();
    const auto logs = collect_report_logs(app, "a", crash);
    ASSERT_EQ(logs.size(), 1U);
    // Exactly the last 4 MiB, 4194304 bytes: zeros from the hole and then the eight bytes that
    // were written.
    EXPECT_EQ(logs[0].text.size(), 4U << 20);
    EXPECT_TRUE(logs[0].text.ends_with("the end\n"));

    write_panic_report(home.path(), {.task = "worker", .message = "boom", .location = "lamp.cpp:3:7"});
    test::write(home / "reports/panic-x.json", "[]");
    test::write(home / "reports/panic-y.json", "not json");
    const auto records = take_panic_reports(home.path());
    // Three files give two records. `[]` is valid JSON and counts, with a question mark for each
    // field it lacks; the text that does not parse gives none, yet its file is removed as well.
    ASSERT_EQ(records.size(), 2U);
    EXPECT_TRUE(test::files_below(home / "reports").empty());
    std::vector<std::string> texts{panic_report_text(records[0]), panic_report_text(records[1])};
    // The order of the records is not fixed, so the texts are sorted. A version that starts with a
    // digit sorts before `?`, which puts the empty record last.
    std::ranges::sort(texts);
    EXPECT_EQ(texts[1], "launcher panic (version ?): ?\n  at ?\n  thread: ?");
    EXPECT_TRUE(texts[0].ends_with("): boom\n  at lamp.cpp:3:7\n  thread: app-tests")) << texts[0];
}

// The connection ends within the body. The status and headers have arrived by then, and they must
// be enough to decide what happens to the report.
TEST(ReportClient, AnAnswerCutOffInItsBodyStillCountsByItsStatus)
{
    test::HttpServer service;
    const test::ScopedEnv url("Q7_REPORT_URL", service.url());
    const report::ReportClient client(net::HttpClient(), report::report_user_agent("x64"));
    const auto cut = [&](int status) {
        service.reply("POST /api/v1/crash", {.status = status,
                                             .body = R"({"error":"busy","retry_after":5})",
                                             .headers = {{"Retry-After", "120"}},
                                             .delivery = test::HttpReply::Delivery::cut});
        return client.send_crash_report(report::new_crash_payload({}, "game_crash"));
    };
    // The header's 120 seconds count, not the 5 in the body that was cut off.
    EXPECT_EQ(std::get<report::outcome::RateLimited>(cut(429)).seconds, 120);
    EXPECT_TRUE(std::holds_alternative<report::outcome::TooLarge>(cut(413)));
    // A 200 whose body is incomplete gives no report id to rely on, so the report is tried again
    // and not taken as accepted.
    EXPECT_TRUE(std::holds_alternative<report::outcome::RetryLater>(cut(200)));
}

// Feeds status, body and the seconds of the `Retry-After` header straight to the reading of
// answers, without a server.
TEST(ReportClient, AnswersAndWaits)
{
    using namespace report;
    // Success needs a `report_id` in the body: `{}` leads to a retry, while an id that is present
    // but empty counts as accepted.
    EXPECT_TRUE(std::holds_alternative<outcome::RetryLater>(read_send_answer(200, "{}", std::nullopt)));
    EXPECT_EQ(std::get<outcome::Accepted>(read_send_answer(201, R"({"report_id":""})", std::nullopt)).report_id, "");
    EXPECT_EQ(std::get<outcome::Rejected>(read_send_answer(400, R"({"error":"bad"})", std::nullopt)).message, "bad ");
    // Neither the 10 seconds of the body nor the 5 of the header shorten the hour that follows a
    // 403.
    EXPECT_EQ(std::get<outcome::RetryLater>(read_send_answer(403, R"({"retry_after":10})", 5)).seconds, 3600);
    EXPECT_EQ(std::get<outcome::Refused>(read_send_answer(415, R"({"error":"type"})", std::nullopt)).message,
              "415 type");
    // A 503 that names no wait is treated like a rate limit of ten minutes, whereas the 502 below
    // is a plain retry with no time given.
    EXPECT_EQ(std::get<outcome::RateLimited>(read_send_answer(503, "", std::nullopt)).seconds, 600);
    EXPECT_EQ(std::get<outcome::RateLimited>(read_send_answer(429, "x", 7)).seconds, 7);
    EXPECT_EQ(std::get<outcome::RetryLater>(read_send_answer(502, "", std::nullopt)).seconds, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<outcome::TooLarge>(read_send_answer(411, "", std::nullopt)));

    // Cleaning drops the carriage returns and the direction mark U+202E, trims the ends and
    // shrinks a run of line breaks to one blank line. The title passes through with its control
    // character.
    const auto issue = clean_known_issue({.title = "t\x01", .workaround = "\n\nfirst\r\n\r\n\r\n\r\nsecond\u202E"});
    EXPECT_EQ(issue.workaround, "first\n\nsecond");
    EXPECT_EQ(issue.title, "t\x01");
    // Nothing readable is left of this text, and the result is no workaround instead of an empty
    // one.
    EXPECT_EQ(clean_known_issue({.workaround = " \t\x02 "}).workaround, std::nullopt);
    EXPECT_EQ(clean_known_issue({.workaround = std::string(600, 'w')}).workaround->size(), 500U);

    // A plain number may carry a plus sign, and 0 means no delay. A minus, a leading blank, an
    // exponent or an empty value falls back to 20 seconds, and so does 18446744073709551616, which
    // is 2^64 and one more than 64 bits can hold.
    for (const auto& [value, delay] :
         std::vector<std::pair<std::optional<std::string>, Duration>>{{std::nullopt, 20s},
                                                                      {"0", 0ms},
                                                                      {"+500", 500ms},
                                                                      {"-1", 20s},
                                                                      {" 5", 20s},
                                                                      {"1e3", 20s},
                                                                      {"", 20s},
                                                                      {"18446744073709551616", 20s}}) {
        const test::ScopedEnv env("Q7_REPORT_DELAY_MS", value);
        EXPECT_EQ(report_start_delay(), delay) << value.value_or("unset");
    }
}

} // namespace
} // namespace q7::app
