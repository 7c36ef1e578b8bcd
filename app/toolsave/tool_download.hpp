#pragma once

// Downloads that a tool asks for: only from the maker's sites, through at most three redirects that stay there.

#include "q7-net/http_client.hpp"

namespace q7::app {

/// "https://<the maker's domain>", or one plain label below it: "https://tools.<domain>". Nothing else.
bool is_korvane_origin(std::string_view origin);

/// A request for a tool's download: a time-out for the whole of it, and redirects only to the maker's download hosts,
/// three at most.
net::Request tool_download_request(net::Method method, std::string url, Duration timeout);

/// The file behind a link on the maker's site, read piece by piece and given up as soon as it passes `limit`.
Result<std::string> fetch_save_url(const net::HttpClient& http, std::string_view url, std::uint64_t limit);

/// The size of the file behind a link, from a HEAD, else from a one-byte range; none when neither tells it. The body
/// of a server that ignores the range is never read.
std::optional<std::uint64_t> probe_download_size(const net::HttpClient& http, std::string_view url);

} // namespace q7::app
