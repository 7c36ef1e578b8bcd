/*
 * Sends requests to the CurseForge gateway, caches the answers and turns failures into errors,
 * most of which carry a `reason` that callers can test. `cf_send` runs the whole path: check the
 * disabled mark, look in the cache, send, perhaps wait out a short rate limit and send once more,
 * then store the answer. Failures that show the gateway to be down or spent set the mark, and
 * later calls fail early until it runs out. Mark, cache and call counter live in
 * `CfClient::shared`, so a change made through one copy of a client affects the others.
 */
#include "q7-content/curseforge/gateway.hpp"

#include "q7-base/record.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/requests.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

constexpr std::size_t max_cached_replies = 400;
constexpr Duration connect_timeout = 6s;
/// A wait that is shorter is sat out, once.
constexpr std::uint64_t long_retry_seconds = 4;

constexpr std::uint64_t unreachable_pause_seconds = 30;
constexpr std::uint64_t upstream_pause_seconds = 60;
constexpr std::uint64_t quota_pause_seconds = 300;
constexpr std::uint64_t longest_pause_seconds = 24 * 60 * 60;

// Replaces the mark that was there, whichever ends later. The cap of one day keeps a huge number
// from the gateway from blocking calls for longer or overflowing the time arithmetic.
void mark_cf_disabled(const CfClient& client, std::uint64_t seconds, std::string why)
{
    const std::chrono::seconds pause(std::min(seconds, longest_pause_seconds));
    *client.shared->disabled.lock() = {.until = Clock::now() + pause, .why = std::move(why)};
}

ErrorInfo with_reason(ErrorCode code, std::string message, std::string_view reason)
{
    return ErrorInfo(code, std::move(message)).with_detail("reason", reason);
}

/// What the gateway says in the body of an error.
struct Refusal {
    std::string error;
    std::string scope;
    std::string param;
    std::uint64_t retry_after = 0;
};

// A body that is not JSON is read as an empty value, which leaves the texts empty. The wait comes
// from the body first, then from the reply's own `retry_after`, and is otherwise 0.
Refusal read_refusal(const net::Reply& reply)
{
    const auto body = json::parse_tree(reply.body).value_or(json::Value());
    return {
        .error = std::string(body["error"].text().value_or("")),
        .scope = std::string(body["scope"].text().value_or("")),
        .param = std::string(body["param"].text().value_or("")),
        .retry_after = body["retry_after"].u64().value_or(reply.retry_after().value_or(0)),
    };
}

// Only a scope that starts with "global" disables the gateway, for at least 300 seconds: a wait of
// 120 becomes 300, one of 900 stays. Other limits concern this caller alone, who is told to wait
// at least one second, so that a retry never follows at once.
ErrorInfo rate_limit_error(const CfClient& client, const Refusal& refusal)
{
    if (refusal.scope.starts_with("global")) {
        mark_cf_disabled(client, std::max(refusal.retry_after, quota_pause_seconds), "global");
        return with_reason(ErrorCode::network, "CurseForge is temporarily unavailable (daily limit reached)",
                           "cfDisabled");
    }
    return with_reason(ErrorCode::http, "too many CurseForge requests — try again shortly", "cfRateLimited")
        .with_detail("retry_after", std::max<std::uint64_t>(refusal.retry_after, 1));
}

// The order matters: particular statuses come first, then whatever else is below the server
// errors, and what remains disables the gateway. A 403 whose error is not "blocked" thus becomes a
// plain `cfHttp` failure and sets no mark.
ErrorInfo refusal_error(const CfClient& client, const net::Reply& reply, const Refusal& refusal)
{
    namespace status = net::status;
    if (reply.status == status::bad_request || reply.status == status::payload_too_large) {
        return with_reason(ErrorCode::http, fmt::format("CurseForge gateway refused the request ({})", refusal.error),
                           "cfBadRequest")
            .with_detail("param", refusal.param);
    }
    if (reply.status == status::forbidden && refusal.error == "blocked") {
        return with_reason(ErrorCode::unsupported, "the author doesn't allow this file to be downloaded by other apps",
                           "cfBlocked")
            .with_detail("blocked", text::to_valid_utf8(reply.body));
    }
    if (reply.status == status::not_found) {
        return with_reason(ErrorCode::not_found, "not found on CurseForge", "cfNotFound");
    }
    if (reply.status == status::gone) {
        return with_reason(ErrorCode::not_found, "this CurseForge file is no longer available", "cfUnavailable");
    }
    if (reply.status == status::too_many_requests) {
        return rate_limit_error(client, refusal).with_detail("scope", refusal.scope);
    }
    if (reply.status < status::server_error) {
        return with_reason(ErrorCode::http, fmt::format("HTTP {}", reply.status), "cfHttp");
    }
    // A gateway that says it is switched off is left alone for at least 300 seconds, any other
    // server error for at least 60.
    if (reply.status == status::unavailable && refusal.error == "cf_disabled") {
        mark_cf_disabled(client, std::max(refusal.retry_after, quota_pause_seconds), "cf_disabled");
    } else {
        mark_cf_disabled(client, std::max(refusal.retry_after, upstream_pause_seconds), "upstream");
    }
    return cf_disabled_error();
}

/// Disables the gateway, unless the launcher quits, the caller was in a hurry or the gateway answered too much.
ErrorInfo failure_error(const CfClient& client, const net::Request& request, const net::Failure& failure)
{
    using Kind = net::Failure::Kind;
    // A timeout shorter than `patience` means that the caller's deadline cut it down. With 8 s of
    // patience and 3 s left, silence for 3 s says nothing about the gateway, so no mark is set.
    const bool timed_out = failure.kind == Kind::timed_out;
    if (failure.kind == Kind::stopped || failure.kind == Kind::too_large ||
        (timed_out && request.timeout < client.patience)) {
        return transport_error(failure, request.url);
    }
    const std::string why = timed_out ? "timeout" : "network";
    mark_cf_disabled(client, unreachable_pause_seconds, why);
    auto error = cf_disabled_error().with_detail("why", why).with_detail("url", request.url);
    if (!timed_out) {
        return error.with_detail("detail", failure.error.message);
    }
    error.message = fmt::format("CurseForge did not answer within {} s", client.patience / 1s);
    return error;
}

Result<std::string> send_once(const CfClient& client, std::string_view path, const std::optional<json::Value>& body)
{
    auto request = begin_cf_request(client, path, body);
    request.headers.push_back({.name = "Accept", .value = "application/json"});
    // The shorter of the two limits applies. `failure_error` later compares this value with
    // `patience` to tell whose limit ran out.
    request.timeout = client.deadline ? std::min(client.patience, time_left(*client.deadline)) : client.patience;

    auto exchange = client.http.send(request);
    if (!exchange) {
        return failure_error(client, request, exchange.error());
    }
    if (!exchange->ok()) {
        return cf_error_from_status(client, request.url, *exchange);
    }
    return std::move(exchange->body);
}

// True only after the full wait, when a second try makes sense. With the default unit, a request
// to wait 3 seconds is sat out, while 4 is handed back to the caller. It also declines when the
// wait would reach the deadline, and gives false when the sleep is cut short by the launcher
// quitting.
bool sat_out_rate_limit(const CfClient& client, const ErrorInfo& error)
{
    const auto seconds = cf_retry_after(error);
    if (!seconds || *seconds >= long_retry_seconds) {
        return false;
    }
    const Duration wait = client.retry_unit * *seconds;
    return deadline_in(wait) < client.deadline.value_or(Deadline::max()) && sleep_for(client.http.quit_token(), wait);
}

} // namespace

// An expired entry is ignored but stays in the map until the next `put` sweeps it out. The caller
// shares ownership of the body, which therefore outlives its removal from the cache.
CfBody CfReplyCache::get(const std::string& key) const
{
    const auto entries = entries_.lock();
    const auto* entry = value_at(*entries, key);
    return entry && Clock::now() < entry->expires ? entry->body : nullptr;
}

void CfReplyCache::put(const std::string& key, Duration lifetime, CfBody body)
{
    const auto now = Clock::now();
    const auto entries = entries_.lock();
    // Expired entries go first, so a fresh one is evicted only when the cache is still full. The
    // one inserted longest ago then makes room, whether or not it was read lately.
    std::erase_if(*entries, [&](const auto& cached) { return cached.second.expires <= now; });
    if (entries->size() >= max_cached_replies) {
        entries->erase(
            std::ranges::min_element(*entries, {}, [](const auto& cached) { return cached.second.inserted; }));
    }
    (*entries)[key] = {.inserted = now, .expires = now + lifetime, .body = std::move(body)};
}

// Replaces a deadline that the client already had, even an earlier one.
CfClient CfClient::within(Duration limit) const
{
    auto bounded = *this;
    bounded.deadline = deadline_in(limit);
    return bounded;
}

Result<CfBody> cf_send(const CfClient& client, std::string_view path, const std::optional<json::Value>& body,
                       Duration lifetime)
{
    // Comes before the cache lookup, so cached answers are not served either while the gateway is
    // disabled.
    TRY(check_cf_enabled(client));
    // The body is part of the key, because two POSTs to the same path can ask for different
    // things.
    const auto key = fmt::format("{} {}", path, body ? json::compact(*body) : "");
    if (auto cached = client.shared->cache.get(key)) {
        return cached;
    }
    auto reply = send_once(client, path, body);
    if (!reply && sat_out_rate_limit(client, reply.error())) {
        reply = send_once(client, path, body);
    }
    // A failed reply returns here, before `put`, so errors are never cached.
    auto fresh = std::make_shared<const std::string>(TRY(std::move(reply)));
    client.shared->cache.put(key, lifetime, fresh);
    return fresh;
}

std::optional<std::string> cf_disabled_reason(const CfClient& client)
{
    auto mark = client.shared->disabled.copy();
    return Clock::now() < mark.until ? std::optional(std::move(mark.why)) : std::nullopt;
}

Result<void> check_cf_enabled(const CfClient& client)
{
    if (const auto why = cf_disabled_reason(client)) {
        return cf_disabled_error().with_detail("why", *why);
    }
    return {};
}

ErrorInfo cf_disabled_error()
{
    return with_reason(ErrorCode::network, "CurseForge is temporarily unavailable", "cfDisabled");
}

net::Request begin_cf_request(const CfClient& client, std::string_view path, const std::optional<json::Value>& body)
{
    // Counts each request as it is built, so a retry counts again and a request that then fails to
    // connect counts too.
    ++client.shared->calls;
    // The leading slash is trimmed so that paths with and without one give the same address.
    auto request = json_request(fmt::format("{}/{}", client.base, text::trim_start(path, "/")), body);
    request.headers.push_back(device_header(client.device));
    request.connect_timeout = connect_timeout;
    request.redirects = net::Redirects::never();
    return request;
}

// Adds the address, status and error text to whatever `refusal_error` chose, so these details are
// there for every kind of refusal.
ErrorInfo cf_error_from_status(const CfClient& client, std::string_view url, const net::Reply& reply)
{
    const auto refusal = read_refusal(reply);
    return refusal_error(client, reply, refusal)
        .with_detail("url", url)
        .with_detail("status", reply.status)
        .with_detail("error", refusal.error);
}

std::optional<std::uint64_t> cf_retry_after(const ErrorInfo& error)
{
    return error.reason() == "cfRateLimited" ? net::parse_decimal(error.detail("retry_after")) : std::nullopt;
}

} // namespace q7::content
