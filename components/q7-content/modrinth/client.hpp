#pragma once

#include "q7-base/json.hpp"
#include "q7-content/modrinth/limiter.hpp"
#include "q7-net/http_client.hpp"

namespace q7::content {

/// The way to Modrinth's API; its calls are in api.hpp. Copies share the limiter.
struct ModrinthClient {
    std::string base;
    net::HttpClient http;
    /// The wait before the second attempt; it doubles with each further one.
    Duration retry_delay = 500ms;
    std::optional<Deadline> deadline;
    std::shared_ptr<ModrinthLimiter> limiter = std::make_shared<ModrinthLimiter>();

    /// A copy whose calls give up `limit` from now, waits and retries included.
    ModrinthClient within(Duration limit) const;
};

/// The body of the answer to a GET of `path`, or to a POST when there is a `body`. Waits out the rate limit, and makes
/// up to four attempts while the network or the server fails. A 404 has the code `not_found`.
Result<std::string> modrinth_send(const ModrinthClient& client, std::string_view path,
                                  const std::optional<json::Value>& body = std::nullopt);

} // namespace q7::content
