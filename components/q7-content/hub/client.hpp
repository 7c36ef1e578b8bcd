#pragma once

#include "q7-base/record.hpp"
#include "q7-net/http_client.hpp"

namespace q7::content {

/// The way to the maker's own catalog; the calls that several features share are in api.hpp.
struct HubClient {
    std::string base;
    std::string device;
    net::HttpClient http;
    /// For each request.
    Duration timeout = 4s;

    /// A copy with another time-out.
    HubClient within(Duration limit) const;
};

/// The body of a successful answer to `request`, which is sent once. A failure has the reason `hubNotFound` (404),
/// `hubGone` (410), `hubRateLimited` (429) or `hubUnreachable` (no answer, or 5xx); any other status has none.
Result<std::string> hub_send(const HubClient& client, net::Request request);

/// A GET of `path`, which begins with "/". With a `body` it is a POST, and names the device.
net::Request hub_request(const HubClient& client, std::string_view path,
                         const std::optional<json::Value>& body = std::nullopt);

ErrorInfo hub_unreachable_error(std::string_view url, std::string message);

template <class Record>
Result<Record> hub_get_json(const HubClient& client, const std::string& path)
{
    return json::parse<Record>(TRY(hub_send(client, hub_request(client, path))), client.base + path);
}

template <class Record>
Result<Record> hub_post_json(const HubClient& client, const std::string& path, const json::Value& body)
{
    return json::parse<Record>(TRY(hub_send(client, hub_request(client, path, body))), client.base + path);
}

} // namespace q7::content
