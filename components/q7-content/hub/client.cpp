#include "q7-content/hub/client.hpp"

#include "q7-content/requests.hpp"

#include <fmt/core.h>

namespace q7::content {
namespace {

ErrorInfo refusal_error(const net::Reply& reply, std::string_view url)
{
    auto error = reply_error(reply, url);
    switch (reply.status) {
    case net::status::not_found:
        return ErrorInfo(ErrorCode::not_found, "not in the Korvane catalog")
            .with_detail("url", url)
            .with_detail("reason", "hubNotFound");
    case net::status::gone:
        return ErrorInfo(ErrorCode::http, "file is no longer available on Korvane")
            .with_detail("url", url)
            .with_detail("reason", "hubGone");
    case net::status::too_many_requests:
        error.message = "Korvane download limit reached — try again later";
        return error.with_detail("reason", "hubRateLimited");
    default:
        return reply.status < net::status::server_error
                   ? error
                   : hub_unreachable_error(url, error.message).with_detail("body", error.detail("body"));
    }
}

ErrorInfo failure_error(const HubClient& client, const net::Failure& failure, std::string_view url)
{
    switch (failure.kind) {
    case net::Failure::Kind::stopped:
        return failure.error;
    case net::Failure::Kind::timed_out:
        return hub_unreachable_error(url,
                                     fmt::format("Korvane catalog did not answer within {} s", client.timeout / 1s));
    default:
        return hub_unreachable_error(url, failure.error.message);
    }
}

} // namespace

HubClient HubClient::within(Duration limit) const
{
    return {.base = base, .device = device, .http = http, .timeout = limit};
}

Result<std::string> hub_send(const HubClient& client, net::Request request)
{
    request.timeout = client.timeout;
    auto reply = client.http.send(request);
    if (!reply) {
        return failure_error(client, reply.error(), request.url);
    }
    if (!reply->ok()) {
        return refusal_error(*reply, request.url);
    }
    return std::move(reply->body);
}

net::Request hub_request(const HubClient& client, std::string_view path, const std::optional<json::Value>& body)
{
    auto request = json_request(client.base + std::string(path), body);
    if (body) {
        request.headers.push_back(device_header(client.device));
    }
    return request;
}

ErrorInfo hub_unreachable_error(std::string_view url, std::string message)
{
    return ErrorInfo(ErrorCode::network, std::move(message))
        .with_detail("url", url)
        .with_detail("reason", "hubUnreachable");
}

} // namespace q7::content
