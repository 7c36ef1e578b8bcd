/*
 * Builds the requests that the catalog clients send and turns failed exchanges into ErrorInfo.
 * transport_error serves an exchange that broke off, and reply_error one that ended with an
 * unwanted status; both attach the URL as a detail.
 */
#include "q7-content/requests.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/record.hpp"

namespace q7::content {

net::Request json_request(std::string url, const std::optional<json::Value>& body)
{
    net::Request request{.url = std::move(url)};
    if (body) {
        request.method = net::Method::post;
        request.set_body("application/json", json::compact(*body));
    }
    return request;
}

net::Header device_header(std::string device)
{
    return {.name = "X-Q7-Device", .value = std::move(device)};
}

Duration time_left(Deadline deadline)
{
    // Rounding up keeps a part of a unit from becoming zero, and a deadline that has passed gives
    // 1 instead of a negative time.
    return std::max(std::chrono::ceil<Duration>(deadline - Clock::now()), Duration(1));
}

ErrorInfo transport_error(const net::Failure& failure, std::string_view url)
{
    if (failure.kind == net::Failure::Kind::stopped) {
        return failure.error;
    }
    if (failure.kind == net::Failure::Kind::too_large) {
        // The copy keeps the message and details of the failure; just its code changes.
        auto error = failure.error;
        error.code = ErrorCode::parse;
        return std::move(error).with_detail("url", url);
    }
    return ErrorInfo(ErrorCode::network, failure.error.message).with_detail("url", url);
}

ErrorInfo reply_error(const net::Reply& reply, std::string_view url)
{
    return ErrorInfo(ErrorCode::http, "HTTP " + net::status_text(reply.status))
        .with_detail("url", url)
        .with_detail("body", text::truncate_300_chars(reply.body));
}

} // namespace q7::content
