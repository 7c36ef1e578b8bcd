#pragma once

#include "q7-diag/last_crash.hpp"
#include "q7-net/http_client.hpp"
#include "q7-report/payload.hpp"

#include <variant>

// The report service's crash endpoint: one request per call, and every answer sorted into what the caller does next.

namespace q7::report {

/// The service's answer to an accepted report.
struct Okr {
    std::optional<std::string> report_id;
    std::optional<diag::KnownIssue> known_issue;
};
Q7_RECORD_WITH(Okr, (snake_case, from_array), report_id, known_issue);

/// The service's answer to a refused request.
struct ApiError {
    std::string error;
    std::optional<std::string> field;
    std::optional<std::string> message;
    std::optional<std::int64_t> retry_after;
};
Q7_RECORD_WITH(ApiError, (snake_case, from_array, defaulted), error, field, message, retry_after);

namespace outcome {
struct Accepted {
    std::string report_id;
    std::optional<diag::KnownIssue> known_issue;
};
struct Rejected {
    std::string message;
};
struct Refused {
    std::string message;
};
struct TooLarge {};
struct RateLimited {
    std::int64_t seconds = 0;
};
struct RetryLater {
    std::optional<std::int64_t> seconds;
};
} // namespace outcome

using SendOutcome = std::variant<outcome::Accepted, outcome::Rejected, outcome::Refused, outcome::TooLarge,
                                 outcome::RateLimited, outcome::RetryLater>;

inline constexpr std::size_t crash_body_limit = 420 * 1024;

/// `Q7_REPORT_URL`, else the service's own address, without trailing "/".
std::string report_base_url();

/// "Korvane-Launcher/<version> (linux; <arch>)", and no other header of the launcher's.
std::string report_user_agent(std::string_view arch);

class ReportClient {
public:
    ReportClient(net::HttpClient http, std::string user_agent);

    const std::string& base_url() const { return base_url_; }
    const net::HttpClient& http() const { return http_; }
    /// A request to the service, without redirects, done within 30 s.
    net::Request request(net::Method method, std::string_view path) const;

    SendOutcome send_crash_report(const CrashPayload& payload) const;

private:
    net::HttpClient http_;
    std::string user_agent_;
    std::string base_url_;
};

/// Retry-After in seconds; none for its date form or anything else.
std::optional<std::int64_t> read_retry_after(const net::Reply& reply);
SendOutcome read_send_answer(int status, std::string_view body, std::optional<std::int64_t> header_seconds);
/// Takes control and direction characters and runs of blank lines out of the workaround, and cuts it to 500.
diag::KnownIssue clean_known_issue(diag::KnownIssue issue);

} // namespace q7::report
