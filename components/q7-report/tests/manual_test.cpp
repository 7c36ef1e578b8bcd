/*
 * Checks the manual report's proof of work, its form encoding and its exchange with the service.
 * The exchange runs against a local HTTP server whose scripted replies are replaced step by step,
 * so the order of those steps matters.
 */
#include "q7-base/digest.hpp"
#include "q7-report/manual.hpp"
#include "tests/support/http_server.hpp"

#include <gtest/gtest.h>

namespace q7::report {
namespace {

TEST(ManualReport, ProofOfWorkAndForm)
{
    // Zero bits demand nothing, so the first candidate, "0", is accepted.
    EXPECT_EQ(solve_pow("abc", 0), "0");
    const auto nonce = *solve_pow("abc", 12);
    const auto digest = q7::digest(Algorithm::sha256, "abc:" + nonce);
    // Twelve zero bits are the whole first byte and the upper four bits of the second.
    EXPECT_EQ(digest[0], '\0');
    EXPECT_EQ(static_cast<unsigned char>(digest[1]) >> 4, 0U);
    std::stop_source stop;
    stop.request_stop();
    // Forty bits would take about 2^40 hashes on average, so the test ends soon only because the
    // solver heeds the stop request.
    EXPECT_EQ(solve_pow("abc", 40, stop.get_token()), std::nullopt);

    EXPECT_EQ(new_form_boundary().size(), 28U);
    EXPECT_EQ(form_file_name("my log (1).txt"), "mylog1.txt");
    EXPECT_EQ(form_file_name(std::string(100, 'a')).size(), 64U);
    // The file name is cleaned inside the body as well: "x y.png" becomes "xy.png".
    EXPECT_EQ(
        build_form_body({{"a", "1"}}, {{.name = "x y.png", .mime = "image/png", .bytes = "PNG"}}, "B"),
        "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"files\"; filename=\"xy.png\"\r\nContent-Type: image/png\r\n"
        "\r\nPNG\r\n--B--\r\n");
}

TEST(ManualReport, ExchangeTriesAFreshChallengeOnce)
{
    test::HttpServer service;
    ::setenv("Q7_REPORT_URL", service.url().c_str(), 1);
    // The address is taken at construction, so the variable can be unset right after.
    const ReportClient client(net::HttpClient(), "test");
    ::unsetenv("Q7_REPORT_URL");
    const ManualReport report{.description = "it broke badly",
                              .steps = "  ",
                              .category = "other",
                              .email = "",
                              .app_version = "1",
                              .os = "linux",
                              .crash_ref = std::nullopt,
                              .install_id = "id"};
    service.reply("GET /api/v1/pow", {.body = R"({"challenge":"c","bits":4})"});
    service.reply("POST /api/v1/report", {.status = 400, .body = R"({"error":"pow_stale","retry_after":null})"});
    auto failure = std::get<SubmitFailure>(submit_manual_report(client, report));
    EXPECT_EQ(failure.code, "pow_stale");
    // One challenge for the first try and one after "pow_stale"; the second refusal is returned
    // instead of starting a third round.
    EXPECT_EQ(service.count("GET /api/v1/pow"), 2U);
    const auto upload = service.requests("POST /api/v1/report").at(0);
    EXPECT_EQ(upload.form.find("install_id")->second, "id");
    EXPECT_EQ(upload.form.find("pow_challenge")->second, "c");
    EXPECT_FALSE(upload.form.contains("steps") || upload.form.contains("email"));

    // The body is not JSON, so the code comes from the status, and the wait from the header with
    // its spaces trimmed.
    service.reply("POST /api/v1/report", {.status = 429, .body = "busy", .headers = {{"Retry-After", " 120 "}}});
    failure = std::get<SubmitFailure>(submit_manual_report(client, report));
    EXPECT_EQ(failure.code, "http_429");
    EXPECT_EQ(failure.retry_after, 120);
    // A challenge must come with its expected status; even another success status fails.
    service.reply("GET /api/v1/pow", {.status = 201});
    EXPECT_EQ(std::get<SubmitFailure>(submit_manual_report(client, report)).code, "http_201");

    // Restores the challenge that the previous step replaced.
    service.reply("GET /api/v1/pow", {.body = R"({"challenge":"c","bits":4})"});
    service.reply("POST /api/v1/report", {.status = 201, .body = R"({"code":"K-1","status_url":"https://s/K-1"})"});
    EXPECT_EQ(std::get<Submitted>(submit_manual_report(client, report)).status_url, "https://s/K-1");
}

} // namespace
} // namespace q7::report
