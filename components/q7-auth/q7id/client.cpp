/*
 * Turns operations on the KVN ID service into single HTTP requests, and their outcomes into values
 * or errors whose details callers can branch on. Grants are posted to the web address through
 * `grant_request`, while API requests and the metadata go to the ID address. All of them pass
 * through `send`, which adds the User-Agent and translates transport failures. `ask` builds on it
 * by parsing the JSON and the retry delay into an `Answer`, whose methods then choose the error;
 * `reach_site` and `metadata` do without that step and call `send` directly.
 */
#include "q7-auth/q7id/client.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"

#include <fmt/core.h>

namespace q7::auth {

Q7_RECORD_WITH(TokenResponse, (snake_case), refresh_token, access, (expires_in, defaulted), uid, (slug, defaulted),
               (display_name, defaulted), (avatar, defaulted));

namespace {

namespace status = net::status;

constexpr Duration request_timeout = 30s;
constexpr Duration ticket_timeout = 20s;
constexpr Duration metadata_timeout = 15s;
constexpr Duration reach_timeout = 10s;
constexpr std::uint64_t default_retry_seconds = 60;
constexpr std::size_t longest_device_name = 64;
constexpr std::string_view ticket_prefix = "kv_";

/// How the user knows this sign-in in the service's list of devices.
std::string device_name()
{
    const auto host = os::env("HOSTNAME").value_or(os::system_info().host_name);
    return text::printable_prefix(fmt::format("{} on {} (Linux)", product_name, host.empty() ? "this computer" : host),
                                  longest_device_name);
}

net::Header bearer(std::string_view access_token)
{
    return {"Authorization", "Bearer " + std::string(access_token)};
}

/// The service writes some numbers as texts.
std::optional<std::uint64_t> number_or_digits(const json::Value& value)
{
    // Takes 42 and " 42 " alike. A missing member reads as an empty text here and gives no number.
    return value.u64() ? value.u64() : net::parse_decimal(text::trim(value.text().value_or("")));
}

// The detail is present only when it holds, because `Tokens::refresh_until_clear` tests for its
// presence and not for its value.
ErrorInfo marked_ambiguous(const ErrorInfo& error, bool ambiguous)
{
    return ambiguous ? error.with_detail("ambiguous", 1) : error;
}

// `failure.sent` decides about ambiguity: a request that never went out can't have changed
// anything at the service, so repeating it carries no doubt.
ErrorInfo service_unreachable_error(const net::Failure& failure, std::string_view subject)
{
    const auto error = ErrorInfo(failure.error.code, fmt::format("can't reach the KVN ID service ({})", subject))
                           .with_detail("reason", "offline")
                           .with_detail("detail", failure.error.message);
    return marked_ambiguous(error, failure.sent);
}

} // namespace

struct Q7idClient::Answer {
    int status;
    json::Value body;
    /// Seconds, by the body or else the header.
    std::optional<std::uint64_t> retry_after;

    // Both signs are needed: a 200 whose body says `"ok": false`, or has no such member, is a
    // refusal.
    bool is_granted() const { return status == status::ok && body["ok"].boolean() == true; }

    // The status detail is 429 even where the body reported the limit under another status, so
    // callers see one form of this error.
    ErrorInfo rate_limited_error(std::string_view subject) const
    {
        const auto seconds = retry_after.value_or(default_retry_seconds);
        return ErrorInfo(ErrorCode::http,
                         fmt::format("Too many requests, try again in {} seconds ({})", seconds, subject))
            .with_detail("reason", "rate_limited")
            .with_detail("status", status::too_many_requests)
            .with_detail("retryAfter", seconds);
    }

    /// For an answer without JSON, which more likely comes from a proxy than from the service.
    ErrorInfo bodiless_error(std::string_view subject) const
    {
        if (status == status::too_many_requests) {
            return rate_limited_error(subject);
        }
        // A proxy may answer 503 after the service has already acted, so that becomes `offline`
        // and ambiguous. A 404 becomes `badResponse` and is not ambiguous.
        const bool down = status >= status::server_error;
        const auto error = ErrorInfo(down ? ErrorCode::offline : ErrorCode::http,
                                     fmt::format("the KVN ID service answered {} ({})", status, subject))
                               .with_detail("reason", down ? "offline" : "badResponse")
                               .with_detail("status", status);
        return marked_ambiguous(error, down);
    }

    ErrorInfo grant_error(std::string_view grant) const
    {
        const auto code = body["error"].text().value_or("");
        const auto server = body["loi"].text().value_or("");
        if (status == status::too_many_requests || code == "rate_limited") {
            return rate_limited_error(grant).with_detail("server", server);
        }
        // The reason `invalidGrant` makes `Tokens::access_token` drop the stored sign-in, so it is
        // given for the service's explicit `invalid_grant` alone. Other refusals become
        // `authFailed`, which leaves the sign-in in place.
        const auto error = ErrorInfo(ErrorCode::http, fmt::format("KVN ID refused the request ({}: {})", grant, code))
                               .with_detail("reason", code == "invalid_grant" ? "invalidGrant" : "authFailed")
                               .with_detail("status", status)
                               .with_detail("server", server);
        return marked_ambiguous(error, status >= status::server_error);
    }

    ErrorInfo api_error() const
    {
        const auto code = body["error"].text().value_or("http_error");
        // A 429 with `name_cooldown` keeps its own code and message instead of being reported as
        // too many requests. Its waiting time, if there is one, is attached at the end.
        if (code == "rate_limited" || (status == status::too_many_requests && code != "name_cooldown")) {
            return rate_limited_error("id");
        }
        const auto message = body["message"].text().value_or("the KVN ID service refused the request");
        const auto error =
            ErrorInfo(ErrorCode::http, std::string(message)).with_detail("reason", code).with_detail("status", status);
        return retry_after ? error.with_detail("retryAfter", *retry_after) : error;
    }
};

ApiRequest ApiRequest::with_json(net::Method method, std::string path, const json::Value& body)
{
    return {method, std::move(path), "application/json", json::compact(body)};
}

ApiRequest ApiRequest::with_png(net::Method method, std::string path, std::string png)
{
    return {method, std::move(path), "image/png", std::move(png)};
}

Q7idClient::Q7idClient(net::HttpClient http)
    : http_(std::move(http)), web_base_url_(endpoints::web_base_url()), id_base_url_(endpoints::id_base_url())
{
}

Result<TokenResponse> Q7idClient::exchange_code(std::string_view code, std::string_view verifier) const
{
    const json::Object form{{"code", code}, {"device_name", device_name()}, {"verifier", verifier}};
    return ask_for_tokens("app_token", form, request_timeout);
}

// The caller sets the timeout, because `Tokens::refresh_until_clear` has to fit several tries into
// one window.
Result<TokenResponse> Q7idClient::refresh(std::string_view refresh_token, Duration timeout) const
{
    return ask_for_tokens("app_refresh", json::Object{{"refresh_token", refresh_token}}, timeout);
}

// An unreachable service gives false as well, so false doesn't prove that the token still works.
bool Q7idClient::revoke(std::string_view refresh_token) const
{
    constexpr std::string_view grant = "app_revoke";
    const auto answer =
        ask(grant_request(grant, json::Object{{"refresh_token", refresh_token}}, request_timeout), grant);
    return answer && answer->status == status::ok && answer->body["revoked"].boolean() == true;
}

Result<json::Value> Q7idClient::web_ticket(std::string_view access_token) const
{
    constexpr std::string_view grant = "app_web";
    auto request = grant_request(grant, json::Object{}, ticket_timeout);
    request.headers.push_back(bearer(access_token));
    const auto answer = TRY(ask(std::move(request), grant));
    const auto ticket = answer.body["ve"].text().value_or("");
    // A granted answer is still turned down when the ticket lacks its prefix or "toi" is no
    // object. It then goes through `grant_error` like a refusal, and with status 200 and no error
    // code comes out as `authFailed`.
    if (answer.is_granted() && ticket.starts_with(ticket_prefix) && answer.body["toi"].is_object()) {
        return answer.body;
    }
    const auto error = answer.grant_error(grant);
    // Only the reason is replaced. The status detail stays 401, so `is_unauthorized` still
    // recognises the error.
    return answer.status == status::unauthorized ? error.with_detail("reason", "ticketExpired") : error;
}

Result<json::Value> Q7idClient::request(std::string_view access_token, const ApiRequest& request) const
{
    net::Request authorised{
        .method = request.method,
        .url = id_base_url_ + request.path,
        .headers = {bearer(access_token)},
        .timeout = request_timeout,
    };
    // The content type decides whether there is a body; a body given without a type is not sent.
    if (!request.content_type.empty()) {
        authorised.set_body(request.content_type, request.body);
    }
    const auto answer = TRY(ask(std::move(authorised), request.path));
    // The temporary `Reply` serves only to apply its `ok` test to the status.
    if (!net::Reply{answer.status}.ok()) {
        return answer.api_error();
    }
    return answer.body;
}

Result<void> Q7idClient::reach_site() const
{
    TRY(send({.method = net::Method::head, .url = web_base_url_ + "/", .timeout = reach_timeout}, "sign-in page"));
    return {};
}

Result<std::string> Q7idClient::metadata() const
{
    auto reply = TRY(send({.url = id_base_url_ + "/", .timeout = metadata_timeout}, "metadata"));
    // The parsed document is only a check that the key is there. What is returned is the reply's
    // own text, since writing the JSON out again could change it.
    const auto document = json::parse_tree(reply.body);
    if (reply.status != status::ok || !document || !(*document)["signaturePublickey"].text()) {
        return ErrorInfo(ErrorCode::offline, "the KVN ID service sent no metadata")
            .with_detail("reason", "offline")
            .with_detail("status", reply.status);
    }
    return std::move(reply.body);
}

net::Request Q7idClient::grant_request(std::string_view grant, const json::Value& form, Duration timeout) const
{
    net::Request request{
        .method = net::Method::post,
        .url = fmt::format("{}/?q7id={}", web_base_url_, grant),
        .timeout = timeout,
    };
    request.set_body("application/json", json::compact(form));
    return request;
}

Result<TokenResponse> Q7idClient::ask_for_tokens(std::string_view grant, const json::Value& form,
                                                 Duration timeout) const
{
    auto answer = TRY(ask(grant_request(grant, form, timeout), grant));
    if (!answer.is_granted()) {
        return answer.grant_error(grant);
    }
    // The uid may come as a text, so "42" is replaced by the number 42 before the typed read. If
    // it is neither a number nor digits, the body stays as it was and the read judges it.
    if (const auto uid = number_or_digits(answer.body["uid"])) {
        answer.body.set("uid", *uid);
    }
    const auto tokens = json::read<TokenResponse>(answer.body, grant);
    return tokens ? tokens : bad_response("bad token response: " + tokens.error().message);
}

Result<Q7idClient::Answer> Q7idClient::ask(net::Request request, std::string_view subject) const
{
    const auto reply = TRY(send(std::move(request), subject));
    // A body that isn't JSON becomes null here, which the check below relies on.
    Answer answer{reply.status, json::parse_tree(reply.body).value_or(json::Value()), reply.retry_after()};
    // A delay in the body wins over the one from the header.
    if (const auto seconds = number_or_digits(answer.body["retry_after"])) {
        answer.retry_after = seconds;
    }
    // Only a 204 may come without JSON. A body that is the literal `null` is treated like a
    // missing one.
    if (answer.body.is_null() && answer.status != status::no_content) {
        return answer.bodiless_error(subject);
    }
    return answer;
}

Result<net::Reply> Q7idClient::send(net::Request request, std::string_view subject) const
{
    request.headers.push_back({"User-Agent", fmt::format("KorvaneLauncher/{} (q7-auth; linux)", product_version())});
    auto exchange = http_.send(request);
    if (exchange) {
        return std::move(*exchange);
    }
    const auto& failure = exchange.error();
    // A stopped request keeps its own error, so that quitting the launcher isn't reported as an
    // unreachable service.
    return failure.kind == net::Failure::Kind::stopped ? failure.error : service_unreachable_error(failure, subject);
}

bool is_unauthorized(const ErrorInfo& error)
{
    // Details are kept as texts, hence the comparison with "401". An error without a status, such
    // as a transport failure, gives false.
    return error.detail("status") == std::to_string(status::unauthorized);
}

ErrorInfo bad_response(std::string message)
{
    return ErrorInfo(ErrorCode::parse, std::move(message)).with_detail("reason", "badResponse");
}

} // namespace q7::auth
