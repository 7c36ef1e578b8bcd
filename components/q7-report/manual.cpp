/*
 * Submits a report written by the player. Each attempt fetches a challenge, searches for a nonce
 * by counting upwards, and uploads the fields and files as one multipart body that carries both
 * challenge and nonce. The result is either the service's receipt or a SubmitFailure, built by
 * network_failure() or service_failure() depending on whether the service gave an error status.
 * The search runs on the calling thread and watches the HTTP client's quit token.
 */
#include "q7-report/manual.hpp"

#include "q7-base/digest.hpp"
#include "q7-base/random.hpp"
#include "q7-base/text.hpp"

#include <fmt/format.h>

#include <bit>

namespace q7::report {
namespace {

// Counts over the raw digest bytes, 8 for each leading zero byte and then the zero bits of the
// first other byte: 00 1F gives 8 + 3 = 11.
unsigned leading_zero_bits(std::string_view digest)
{
    unsigned bits = 0;
    for (const char byte : digest) {
        // std::countl_zero takes only unsigned types, and plain char may be signed.
        const auto value = static_cast<unsigned char>(byte);
        if (value != 0) {
            return bits + static_cast<unsigned>(std::countl_zero(value));
        }
        bits += 8;
    }
    return bits;
}

// Also used for a success answer whose JSON cannot be read and for a search ended by quitting.
SubmitFailure network_failure(std::string message)
{
    return {.retry_after = std::nullopt,
            .code = "network",
            .field = std::nullopt,
            .message = std::move(message),
            .status = 0};
}

// An answer without an error code gets one from its status, such as "http_503". `field` is true
// only for the upload, the one request that carries form fields.
SubmitFailure service_failure(const ApiError& error, int status, std::optional<std::int64_t> retry_after, bool field)
{
    return {.retry_after = retry_after,
            .code = error.error.empty() ? fmt::format("http_{}", status) : error.error,
            .field = field ? error.field : std::nullopt,
            .message = error.message,
            .status = static_cast<std::uint16_t>(status)};
}

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields form_fields(const ManualReport& report, const std::string& challenge, const std::string& nonce)
{
    // These three are sent even when empty; the fields that go through add() are left out then.
    Fields fields{{"description", report.description}, {"category", report.category}, {"source", "launcher"}};
    const auto add = [&](std::string name, std::string_view value) {
        if (!value.empty()) {
            fields.emplace_back(std::move(name), std::string(value));
        }
    };
    add("steps", text::trim(report.steps));
    add("email", text::trim(report.email));
    add("app_version", report.app_version);
    add("os", report.os);
    if (report.crash_ref) {
        fields.emplace_back("crash_ref", *report.crash_ref);
    }
    if (report.install_id) {
        fields.emplace_back("install_id", *report.install_id);
    }
    fields.emplace_back("pow_challenge", challenge);
    fields.emplace_back("pow_nonce", nonce);
    return fields;
}

ApiError read_api_error(std::string_view body)
{
    return json::parse<ApiError>(body, "report service").value_or(ApiError{});
}

} // namespace

std::optional<std::string> solve_pow(std::string_view challenge, std::uint32_t bits, const std::stop_token& stop)
{
    // A demand above 32 bits is solved for 32 only, and 0 bits accepts the first nonce, "0". Each
    // further bit doubles the expected work: 20 bits take about a million digests.
    const auto target = std::min<std::uint32_t>(bits, 32);
    Hasher hasher(Algorithm::sha256);
    for (std::uint64_t n = 0;; ++n) {
        // Looks at the token once in 65536 rounds, the first included, so a stop requested
        // beforehand returns before any hashing.
        if ((n & 0xffff) == 0 && stop.stop_requested()) {
            return std::nullopt;
        }
        auto nonce = fmt::format("{:x}", n);
        // One hasher serves all rounds, which relies on finish() leaving it ready for a new
        // message.
        hasher.update(challenge);
        hasher.update(":");
        hasher.update(nonce);
        if (leading_zero_bits(hasher.finish()) >= target) {
            return nonce;
        }
    }
}

std::string new_form_boundary()
{
    return "----q7report" + random_hex(8);
}

std::string form_file_name(std::string_view name)
{
    std::string kept;
    for (const char c : name) {
        if (kept.size() == 64) {
            break;
        }
        // Quotes and line breaks are dropped too, so the name cannot end the quoted filename or
        // its header line early: "my log.txt" becomes "mylog.txt".
        if (text::is_alnum(c) || c == '.' || c == '-' || c == '_') {
            kept += c;
        }
    }
    return kept;
}

// `boundary` must be the one named in the request's Content-Type, or the parts cannot be told
// apart.
std::string build_form_body(const std::vector<std::pair<std::string, std::string>>& fields,
                            const std::vector<ReportFile>& files, std::string_view boundary)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"\r\n\r\n{}\r\n", boundary, name, value);
    }
    for (const auto& file : files) {
        body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"files\"; filename=\"{}\"\r\n"
                            "Content-Type: {}\r\n\r\n",
                            boundary, form_file_name(file.name), file.mime);
        body += file.bytes;
        // This line break belongs to the next delimiter and not to the file's content.
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the form.
    body += fmt::format("--{}--\r\n", boundary);
    return body;
}

std::variant<Submitted, SubmitFailure> submit_manual_report(const ReportClient& client, const ManualReport& report)
{
    for (int attempt = 1;; ++attempt) {
        const auto challenge = client.http().send(client.request(net::Method::get, "/api/v1/pow"));
        if (!challenge) {
            return network_failure(challenge.error().error.message);
        }
        if (challenge->status != 200) {
            const auto error = read_api_error(challenge->body);
            return service_failure(error, challenge->status, error.retry_after, false);
        }
        const auto pow = json::parse<Pow>(challenge->body, "report service");
        if (!pow) {
            return network_failure(pow.error().message);
        }
        // The token lets a quitting launcher leave a long search.
        const auto nonce = solve_pow(pow->challenge, pow->bits, client.http().quit_token());
        if (!nonce) {
            return network_failure("the launcher is quitting");
        }
        const auto fields = form_fields(report, pow->challenge, *nonce);
        const auto boundary = new_form_boundary();
        auto upload = client.request(net::Method::post, "/api/v1/report");
        upload.set_body("multipart/form-data; boundary=" + boundary, build_form_body(fields, report.files, boundary));
        const auto answer = client.http().send(upload);
        if (!answer) {
            return network_failure(answer.error().error.message);
        }
        if (answer->status == 200 || answer->status == 201) {
            auto submitted = json::parse<Submitted>(answer->body, "report service");
            if (!submitted) {
                return network_failure(submitted.error().message);
            }
            return std::move(*submitted);
        }
        const auto error = read_api_error(answer->body);
        // Going round again fetches a new challenge, since the nonce fits only the old one. The
        // second refusal is returned like any other error.
        if (error.error.starts_with("pow_") && attempt < 2) {
            continue;
        }
        return service_failure(error, answer->status, error.retry_after ? error.retry_after : read_retry_after(*answer),
                               true);
    }
}

} // namespace q7::report
