/*
 * Posts a crash payload to the report service and turns whatever comes back into a SendOutcome. A
 * client settles its base address and user agent when it is built, and request() puts both on each
 * request. send_crash_report() stops an oversized body before any traffic, then hands status, body
 * and Retry-After to read_send_answer(), which picks the outcome. A known issue in an accepted
 * answer passes through clean_known_issue() before the caller gets it.
 */
#include "q7-report/client.hpp"

#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/product.hpp"
#include "q7-net/request.hpp"
#include "q7-os/environment.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace q7::report {
namespace {

// Besides control characters this covers direction marks, line and paragraph separators, and the
// embedding, override and isolate characters, which can break or reorder the shown text without
// being seen themselves.
bool is_hidden_char(char32_t c)
{
    return text::is_control(c) || c == U'\u200E' || c == U'\u200F' || c == U'\u061C' ||
           (c >= U'\u2028' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069');
}

std::string without_hidden(std::string_view line)
{
    std::string out;
    while (!line.empty()) {
        const auto c = text::pop_char(line);
        if (!is_hidden_char(c)) {
            text::append_char(out, c);
        }
    }
    return out;
}

} // namespace

std::string report_base_url()
{
    auto base = os::env("Q7_REPORT_URL").value_or("");
    if (base.empty() || !text::is_valid_utf8(base)) {
        base = endpoints::maker_reports();
    }
    // request() appends paths that begin with "/", so a slash left here would be doubled.
    while (base.ends_with('/')) {
        base.pop_back();
    }
    return base;
}

std::string report_user_agent(std::string_view arch)
{
    return fmt::format("Korvane-Launcher/{} (linux; {})", product_version(), arch.empty() ? "x64" : arch);
}

ReportClient::ReportClient(net::HttpClient http, std::string user_agent)
    : http_(std::move(http)), user_agent_(std::move(user_agent)), base_url_(report_base_url())
{
}

net::Request ReportClient::request(net::Method method, std::string_view path) const
{
    return {.method = method,
            .url = base_url_ + std::string(path),
            .headers = {{"User-Agent", user_agent_}},
            .timeout = 30s,
            .connect_timeout = 10s,
            .redirects = net::Redirects::never()};
}

SendOutcome ReportClient::send_crash_report(const CrashPayload& payload) const
{
    auto body = json::compact(payload);
    // The limit is inclusive: a JSON body of exactly 430080 bytes still goes out.
    if (body.size() > crash_body_limit) {
        return outcome::TooLarge{};
    }
    auto request = this->request(net::Method::post, "/api/v1/crash");
    request.set_body("application/json", std::move(body));
    const auto exchange = http_.send(request);
    if (!exchange) {
        // An answer cut off in its body still says by its status what the service made of the report.
        const auto& head = exchange.error().head;
        // The lost body is passed as empty, so a 200 has no report id and becomes RetryLater,
        // while payload_too_large still gives TooLarge.
        return head ? read_send_answer(head->status, "", read_retry_after(*head)) : outcome::RetryLater{};
    }
    return read_send_answer(exchange->status, exchange->body, read_retry_after(*exchange));
}

std::optional<std::int64_t> read_retry_after(const net::Reply& reply)
{
    const auto value = reply.header("retry-after");
    // Bytes above 0x7e fail this test whether char is signed, and they are negative, or unsigned.
    if (!value || std::ranges::any_of(*value, [](char c) { return c != '\t' && (c < ' ' || c > '~'); })) {
        return std::nullopt;
    }
    const auto trimmed = text::trim(*value);
    return text::to_number<std::int64_t>(text::strip_prefix(trimmed, "+").value_or(trimmed));
}

SendOutcome read_send_answer(int status, std::string_view body, std::optional<std::int64_t> header_seconds)
{
    if (status == 200 || status == 201 || status == 202) {
        const auto okr = json::parse<Okr>(body, "report service");
        // A success status without a report id does not count as accepted.
        if (!okr || !okr->report_id) {
            return outcome::RetryLater{};
        }
        return outcome::Accepted{.report_id = *okr->report_id,
                                 .known_issue = okr->known_issue ? std::optional(clean_known_issue(*okr->known_issue))
                                                                 : std::nullopt};
    }
    const auto error = json::parse<ApiError>(body, "report service").value_or(ApiError{});
    // The wait given in the body wins over the header's; an unreadable body leaves the header's.
    const auto seconds = error.retry_after ? error.retry_after : header_seconds;
    switch (status) {
    case net::status::bad_request:
        return outcome::Rejected{fmt::format("{} {}", error.error, error.field.value_or(""))};
    case net::status::forbidden:
        return outcome::RetryLater{3600};
    case net::status::length_required:
    case net::status::payload_too_large:
        return outcome::TooLarge{};
    case net::status::unsupported_media_type:
        return outcome::Refused{fmt::format("{} {}", status, error.error)};
    case net::status::too_many_requests:
    case net::status::unavailable:
        return outcome::RateLimited{seconds.value_or(600)};
    default:
        return outcome::RetryLater{seconds};
    }
}

diag::KnownIssue clean_known_issue(diag::KnownIssue issue)
{
    if (!issue.workaround) {
        return issue;
    }
    // Pairs go first, since the other order would turn each "\r\n" into two line breaks.
    const auto unified = text::replace_all(text::replace_all(*issue.workaround, "\r\n", "\n"), "\r", "\n");
    std::vector<std::string> kept;
    // False at the start, so leading blank lines go too: "", "a", "", "", "b" keeps "a", "", "b".
    bool blank_allowed = false;
    for (const auto line : text::split(unified, "\n")) {
        auto clean = without_hidden(line);
        // Tested after the removal, so a line made only of hidden characters counts as blank.
        const bool blank = text::trim(clean).empty();
        if (blank && !blank_allowed) {
            continue;
        }
        blank_allowed = !blank;
        kept.push_back(std::move(clean));
    }
    const auto joined = text::join(kept, "\n");
    // Trimming after the cut can only shorten the text, so 500 stays the upper bound.
    const auto cut = std::string(text::trim(text::first_chars(joined, 500)));
    issue.workaround = cut.empty() ? std::nullopt : std::optional(cut);
    return issue;
}

} // namespace q7::report
