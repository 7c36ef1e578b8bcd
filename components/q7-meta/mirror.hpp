#pragma once

// Our own mirror of Mojang's metadata. It is only ever a first try: none of its failures is reported.

#include "q7-net/http_client.hpp"

namespace q7::meta {

struct MirrorAnswer {
    enum class Outcome { failed, not_modified, body };

    Outcome outcome = Outcome::failed;
    std::string body{};
    std::optional<std::string> etag{};
};

/// One request without retries, which revalidates when there is an `etag`.
MirrorAnswer conditional_get(const net::HttpClient& http, const std::string& url,
                             const std::optional<std::string>& etag = {});

/// The mirror's copy of a JSON file below "/v1/packages/" on Mojang's metadata hosts; none for any other URL.
std::optional<std::string> mirror_package_url(std::string_view mirror_base, std::string_view url);

} // namespace q7::meta
