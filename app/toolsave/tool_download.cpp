#include "app/toolsave/tool_download.hpp"

#include "app/toolsave/save_kinds.hpp"
#include "q7-base/text.hpp"
#include "q7-content/links.hpp"
#include "q7-model/endpoints.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr unsigned max_redirects = 3;
constexpr Duration connect_timeout = std::chrono::seconds(15);
constexpr Duration save_timeout = std::chrono::seconds(300);
constexpr Duration probe_timeout = std::chrono::seconds(12);
constexpr std::size_t max_label_chars = 40;

ErrorInfo file_too_large()
{
    return save_error("too_large", "file is too large");
}

/// A length that is visible ASCII and, trimmed, a number above 0.
std::optional<std::uint64_t> positive_length(const net::Reply& reply)
{
    const auto value = reply.header("content-length");
    const auto visible = [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); };
    if (!value || !std::ranges::all_of(*value, visible)) {
        return std::nullopt;
    }
    const auto number = net::parse_decimal(text::trim(*value));
    return number && *number > 0 ? number : std::nullopt;
}

std::optional<std::uint64_t> range_total(std::string_view content_range)
{
    const auto slash = content_range.rfind('/');
    return slash == std::string_view::npos ? std::nullopt
                                           : net::parse_decimal(text::trim(content_range.substr(slash + 1)));
}

} // namespace

bool is_korvane_origin(std::string_view origin)
{
    const auto host = text::strip_prefix(origin, "https://");
    if (!host) {
        return false;
    }
    if (*host == endpoints::maker_domain()) {
        return true;
    }
    const auto label = text::strip_suffix(*host, "." + std::string(endpoints::maker_domain()));
    return label && !label->empty() && label->size() <= max_label_chars && !label->starts_with('-') &&
           std::ranges::all_of(*label, [](char c) { return text::is_lower(c) || text::is_digit(c) || c == '-'; });
}

net::Request tool_download_request(net::Method method, std::string url, Duration timeout)
{
    return {
        .method = method,
        .url = std::move(url),
        .timeout = timeout,
        .connect_timeout = connect_timeout,
        .redirects = {.limit = max_redirects,
                      .allow = [](const std::string& target) { return content::is_korvane_download_url(target); }},
    };
}

Result<std::string> fetch_save_url(const net::HttpClient& http, std::string_view url, std::uint64_t limit)
{
    if (!content::is_korvane_download_url(url)) {
        return save_error("rejected", "download link is not on Korvane");
    }
    std::string bytes;
    const net::ReplyReader reader{
        .on_head = [&](const net::Reply& head) -> Result<void> {
            if (!head.ok()) {
                return net::status_error(head.status, url)
                    .with_detail("reason", "save_io")
                    .with_detail("save_error", "io");
            }
            if (const auto length = head.header_number("content-length"); length && *length > limit) {
                return file_too_large();
            }
            return {};
        },
        .on_piece = [&](std::string_view piece) -> Result<void> {
            if (piece.size() > limit - bytes.size()) {
                return file_too_large();
            }
            bytes += piece;
            return {};
        },
    };
    const auto exchange = http.send(tool_download_request(net::Method::get, std::string(url), save_timeout), reader);
    if (!exchange) {
        if (exchange.error().kind == net::Failure::Kind::refused ||
            exchange.error().kind == net::Failure::Kind::stopped) {
            return exchange.error().error;
        }
        return ErrorInfo(ErrorCode::network, exchange.error().error.message).with_detail("url", url);
    }
    return bytes;
}

std::optional<std::uint64_t> probe_download_size(const net::HttpClient& http, std::string_view url)
{
    if (const auto head = http.send(tool_download_request(net::Method::head, std::string(url), probe_timeout));
        head && head->ok()) {
        if (const auto length = positive_length(*head)) {
            return length;
        }
    }
    auto ranged = tool_download_request(net::Method::get, std::string(url), probe_timeout);
    ranged.headers.push_back({"Range", "bytes=0-0"});
    std::optional<std::uint64_t> size;
    // Whatever the server sends, its head tells all there is to know: the body is never read.
    const net::ReplyReader reader{
        .on_head = [&](const net::Reply& head) -> Result<void> {
            if (head.status == net::status::partial_content) {
                size = head.header("content-range").and_then(range_total);
            } else if (head.ok()) {
                size = positive_length(head);
            }
            return ErrorInfo(ErrorCode::other, "head read");
        },
    };
    (void)http.send(ranged, reader);
    return size && *size > 0 ? size : std::nullopt;
}

} // namespace q7::app
