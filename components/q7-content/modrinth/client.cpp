/*
 * Sends one request to Modrinth and keeps trying within the limits of the rate limiter, the number
 * of attempts and the client's deadline. Each attempt first waits for admission, then sends, and
 * reports the reply's rate headers back to the limiter, which copies of the client share. The last
 * outcome is turned into either the body or an error.
 */
#include "q7-content/modrinth/client.hpp"

#include "q7-base/threads.hpp"
#include "q7-content/requests.hpp"

namespace q7::content {
namespace {

constexpr int max_attempts = 4;

Result<void> wait_until(const ModrinthClient& client, Deadline time, std::string_view url)
{
    // Fails at once when the wait would reach the deadline, rather than sleeping first and failing
    // afterwards.
    if (client.deadline && time >= *client.deadline) {
        return ErrorInfo(ErrorCode::network, "Modrinth did not answer in time").with_detail("url", url);
    }
    if (!sleep_for(client.http.quit_token(), time_left(time))) {
        return ErrorInfo::stopped();
    }
    return {};
}

Result<void> wait_for_admission(const ModrinthClient& client, std::string_view url)
{
    // Asks again after each wait, because another user of the shared limiter may have taken the
    // free place or blocked it in the meantime.
    while (const auto later = client.limiter->try_admit(Clock::now())) {
        TRY(wait_until(client, *later, url));
    }
    return {};
}

void heed_rate_limit(ModrinthLimiter& limiter, const net::Reply& reply)
{
    // A successful reply can block too: with 0 requests remaining, the next one would be refused.
    // A reply without that header doesn't count as 0.
    if (reply.status == net::status::too_many_requests || reply.header_number("x-ratelimit-remaining") == 0U) {
        limiter.block(Clock::now(), reply.header_number("x-ratelimit-reset"));
    }
}

bool is_worth_retrying(const net::Exchange& exchange)
{
    if (!exchange) {
        const auto kind = exchange.error().kind;
        // A stopped call has to end, and an answer over the size limit would most likely be as
        // large again. Other transport failures may pass.
        return kind != net::Failure::Kind::stopped && kind != net::Failure::Kind::too_large;
    }
    return exchange->status == net::status::too_many_requests || exchange->status >= net::status::server_error;
}

Result<std::string> body_of(net::Exchange exchange, std::string_view url)
{
    if (!exchange) {
        return transport_error(exchange.error(), url);
    }
    if (exchange->ok()) {
        return std::move(exchange->body);
    }
    switch (exchange->status) {
    case net::status::not_found:
        return ErrorInfo(ErrorCode::not_found, "Modrinth doesn't have this item").with_detail("url", url);
    case net::status::too_many_requests:
        return ErrorInfo(ErrorCode::http, "Modrinth: too many requests (429)").with_detail("url", url);
    default:
        return reply_error(*exchange, url);
    }
}

} // namespace

ModrinthClient ModrinthClient::within(Duration limit) const
{
    auto bounded = *this;
    bounded.deadline = deadline_in(limit);
    return bounded;
}

Result<std::string> modrinth_send(const ModrinthClient& client, std::string_view path,
                                  const std::optional<json::Value>& body)
{
    auto request = json_request(client.base + std::string(path), body);
    auto delay = client.retry_delay;
    // With the default delay of 500 ms, the waits after failures are 500 ms, 1 s and 2 s. The loop
    // ends through a return, at the latest on attempt four.
    for (int attempt = 1;; ++attempt, delay *= 2) {
        TRY(wait_for_admission(client, request.url));
        if (client.deadline) {
            // Set anew for each attempt and after admission, since the waits have used up part of
            // the time.
            request.timeout = time_left(*client.deadline);
        }
        auto exchange = client.http.send(request);
        if (exchange) {
            heed_rate_limit(*client.limiter, *exchange);
        }
        if (attempt == max_attempts || !is_worth_retrying(exchange)) {
            return body_of(std::move(exchange), request.url);
        }
        // After a 429 `heed_rate_limit` has already blocked the limiter, so the next admission
        // does the waiting and a delay here would only add to it.
        const bool limiter_waits = exchange && exchange->status == net::status::too_many_requests;
        if (!limiter_waits) {
            TRY(wait_until(client, deadline_in(delay), request.url));
        }
    }
}

} // namespace q7::content
