/*
 * Builds the requests made for tool pages and finds out the size of a remote file without
 * downloading it. `probe_file_size` tries HEAD first and turns to a one-byte GET when that gives
 * no usable length. Both requests come from `tool_request`, so the same redirect rule applies to
 * them.
 */
#include "app/tools/tool_download.hpp"

#include "q7-base/text.hpp"
#include "q7-content/links.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr unsigned max_redirects = 3;
constexpr Duration connect_timeout = 15s;

/// Visible ASCII and tabs only, a positive decimal.
std::optional<std::uint64_t> content_length(const net::Reply& reply)
{
    const auto value = reply.header("content-length");
    if (!value || !std::ranges::all_of(*value, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); })) {
        return std::nullopt;
    }
    const auto size = net::parse_decimal(text::trim(*value));
    return size && *size > 0 ? size : std::nullopt;
}

} // namespace

net::Request tool_request(net::Method method, std::string url, Duration whole)
{
    return {.method = method,
            .url = std::move(url),
            .timeout = whole,
            .connect_timeout = connect_timeout,
            .redirects = {.limit = max_redirects,
                          .allow = [](const std::string& target) { return content::is_korvane_download_url(target); }}};
}

std::optional<std::uint64_t> content_range_total(std::string_view value)
{
    const auto slash = value.rfind('/');
    return slash == std::string_view::npos ? std::nullopt : net::parse_decimal(text::trim(value.substr(slash + 1)));
}

std::optional<std::uint64_t> probe_file_size(const net::HttpClient& http, const std::string& url)
{
    // A failed request, an error status and a missing or zero length all lead on to the ranged
    // request. Each attempt has its own time limit, so the two together can take twice
    // `tool_probe_timeout`.
    if (const auto head = http.send(tool_request(net::Method::head, url, tool_probe_timeout)); head && head->ok()) {
        if (const auto size = content_length(*head)) {
            return size;
        }
    }
    auto ranged = tool_request(net::Method::get, url, tool_probe_timeout);
    ranged.headers.push_back({"Range", "bytes=0-0"});
    // A server that ignores the range would send the whole file: its head is all that is wanted.
    std::optional<net::Reply> answer;
    // Returning an error from `on_head` is what ends the exchange. The head is therefore saved in
    // `answer` first, because the result of `send` will not carry it.
    const auto stop_at_head = net::ReplyReader{
        .on_head = [&](const net::Reply& reply) -> Result<void> {
            answer = reply;
            return ErrorInfo(ErrorCode::other, "only the head is read");
        },
        .on_piece = [](std::string_view) -> Result<void> { return {}; },
    };
    std::ignore = http.send(ranged, stop_at_head);
    if (!answer) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> size;
    // For a partial answer the content length would be that of the piece, one byte, so the total
    // is taken from `Content-Range`. For a full answer the content length is that of the file.
    if (answer->status == net::status::partial_content) {
        const auto range = answer->header("content-range");
        size = range ? content_range_total(*range) : std::nullopt;
    } else if (answer->ok()) {
        size = content_length(*answer);
    }
    return size && *size > 0 ? size : std::nullopt;
}

} // namespace q7::app
