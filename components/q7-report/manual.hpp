#pragma once

#include "q7-report/client.hpp"

#include <variant>

// A problem report that the player writes is sent at once, as a multipart form, after a proof of work that the
// report service asks for: a nonce that gives a SHA-256 digest enough leading zero bits.

namespace q7::report {

struct Pow {
    std::string challenge;
    std::uint32_t bits = 0;
};
Q7_RECORD_WITH(Pow, (snake_case, from_array), challenge, bits);

struct Submitted {
    std::string code;
    std::string status_url;
};
Q7_RECORD_WITH(Submitted, (from_array), code, (status_url, alias("status_url")));

struct ReportFile {
    std::string name;
    std::string mime;
    std::string bytes;
};

struct ManualReport {
    std::string description;
    std::string steps;
    std::string category;
    std::string email;
    std::string app_version;
    std::string os;
    std::vector<ReportFile> files;
    std::optional<std::string> crash_ref;
    std::optional<std::string> install_id;
};

struct SubmitFailure {
    std::optional<std::int64_t> retry_after;
    /// The service's error code, "http_<status>" or "network".
    std::string code;
    std::optional<std::string> field;
    std::optional<std::string> message;
    /// 0 when no answer was involved.
    std::uint16_t status = 0;
};

/// The first nonce, counting in hexadecimal from 0, for which SHA-256 of "<challenge>:<nonce>" starts with `bits`
/// zero bits (at most 32). Ends early with nothing when `stop` is requested.
std::optional<std::string> solve_pow(std::string_view challenge, std::uint32_t bits, const std::stop_token& stop = {});

/// "----q7report" and 16 random hexadecimal digits.
std::string new_form_boundary();
/// Only ASCII letters, digits, ".", "-" and "_", at most 64 of them.
std::string form_file_name(std::string_view name);
std::string build_form_body(const std::vector<std::pair<std::string, std::string>>& fields,
                            const std::vector<ReportFile>& files, std::string_view boundary);

/// Fetches and solves a challenge, and uploads the form; a refused proof of work is tried once more afresh.
std::variant<Submitted, SubmitFailure> submit_manual_report(const ReportClient& client, const ManualReport& report);

} // namespace q7::report
