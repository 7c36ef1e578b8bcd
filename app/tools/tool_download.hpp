#pragma once

// Requests that a tool's page makes the launcher send: only to the maker's hosts, redirects included.

#include "q7-net/http_client.hpp"

namespace q7::app {

inline constexpr Duration tool_probe_timeout = 12s;
inline constexpr Duration tool_download_timeout = 300s;

/// At most three redirects, each followed only to the maker's download hosts; one that goes elsewhere is the reply.
/// `whole` bounds the whole exchange.
net::Request tool_request(net::Method method, std::string url, Duration whole);

/// The total of a `Content-Range` value, "bytes 0-0/12345": 12345; none for "*" or anything else.
std::optional<std::uint64_t> content_range_total(std::string_view value);

/// The size of the file at `url`, asked with HEAD and then with a one-byte range; none when the server tells neither.
/// No body is read.
std::optional<std::uint64_t> probe_file_size(const net::HttpClient& http, const std::string& url);

} // namespace q7::app
