/*
 * Turns the bytes of one connection into a request and a response back into bytes.
 * read_ygg_request collects input up to the blank line, has parse_ygg_head extract the method,
 * target and body length, reads the body and lets ygg_request_of split and decode the target. An
 * empty result means the request could not be accepted; refuse_ygg_request is the matching answer,
 * and it goes on reading for a while after writing. Size limits are tested before more is read, so
 * a peer cannot make the buffers grow without bound.
 */
#include "q7-skin/ygg_http.hpp"

#include "q7-base/text.hpp"
#include "q7-base/units.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <span>

namespace q7::skin {
namespace {

constexpr std::size_t longest_head = 16384;
constexpr std::size_t longest_body = 65536;
/// What a refused request may still send, so that the answer arrives, before its connection is cut.
constexpr std::uint64_t most_drained_bytes = 1 * MiB;

std::string_view reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Status";
    }
}

// Accepts "12", " 12 " and "+12". A lone "+", a minus sign or other text fails the digit test, and
// a number too large for 64 bits fails in from_chars, so neither wraps round to a small length.
std::optional<std::uint64_t> content_length(std::string_view value)
{
    value = text::trim(value);
    if (value.starts_with('+')) {
        value.remove_prefix(1);
    }
    if (value.empty() || !text::is_digits(value)) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    return error == std::errc() && end == value.data() + value.size() ? std::optional(length) : std::nullopt;
}

} // namespace

std::string form_url_decode(std::string_view bytes)
{
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        // Both digits must lie inside the text, so "100%" and "%zz" keep their percent sign as it
        // stands. The test also means stoi is given nothing it could throw on.
        if (c == '%' && at + 2 < bytes.size() && text::is_hex_digit(bytes[at + 1]) &&
            text::is_hex_digit(bytes[at + 2])) {
            out += static_cast<char>(std::stoi(std::string(bytes.substr(at + 1, 2)), nullptr, 16));
            at += 2;
        } else {
            out += c == '+' ? ' ' : c;
        }
    }
    // Repaired only once all bytes are joined, since one character may span several escapes:
    // "%C3%A9" is a single letter, yet neither half is valid alone.
    return text::to_valid_utf8(out);
}

std::optional<YggHead> parse_ygg_head(std::string_view head)
{
    if (!text::is_valid_utf8(head)) {
        return std::nullopt;
    }
    const auto lines = text::split(head, "\r\n");
    const auto words = text::split(lines.at(0), " ");
    // Only method and target are required; the version after them is not looked at. "GET /a
    // HTTP/1.1" gives "GET" and "/a".
    if (words.size() < 2) {
        return std::nullopt;
    }
    YggHead parsed{std::string(words[0]), std::string(words[1])};
    for (const auto line : std::span(lines).subspan(1)) {
        const auto field = text::split_once(line, ":");
        // Other headers, and lines without a colon, are skipped. Without a Content-Length the
        // length stays 0 and no body is expected.
        if (!field || !text::equals_ignore_case(text::trim(field->first), "content-length")) {
            continue;
        }
        const auto length = content_length(field->second);
        // An unreadable length refuses the whole head, since the end of the body could not be
        // told.
        if (!length) {
            return std::nullopt;
        }
        parsed.length = *length;
    }
    return parsed;
}

YggRequest ygg_request_of(const YggHead& head, std::string body)
{
    // The target is cut at "?", "&" and "=" before anything is decoded, so escaped separators
    // remain data: "/p?a=1%262&b" gives the path "/p" and the pairs a = "1&2" and b = "". Repeated
    // keys are all kept, in order.
    const auto [path, query] = text::split_once(head.target, "?").value_or(text::Halves(head.target, ""));
    YggRequest request{head.method, form_url_decode(path), {}, std::move(body)};
    for (const auto piece : text::split(query, "&")) {
        if (piece.empty()) {
            continue;
        }
        const auto [key, value] = text::split_once(piece, "=").value_or(text::Halves(piece, ""));
        request.query.emplace_back(form_url_decode(key), form_url_decode(value));
    }
    return request;
}

std::optional<YggRequest> read_ygg_request(os::Stream& connection, const os::Wait& wait)
{
    std::string bytes;
    std::size_t head_end = std::string::npos;
    while ((head_end = bytes.find("\r\n\r\n")) == std::string::npos) {
        if (bytes.size() > longest_head) {
            return std::nullopt;
        }
        auto piece = connection.read_some(wait);
        if (!piece || piece->empty()) {
            return std::nullopt;
        }
        bytes += *piece;
    }
    const auto head = parse_ygg_head(std::string_view(bytes).substr(0, head_end));
    // Tested on the declared length, before any more of the body is read.
    if (!head || head->length > longest_body) {
        return std::nullopt;
    }
    // The last read may have gone past the blank line, so the body starts with what is already
    // here; 4 is the length of that "\r\n\r\n".
    auto body = bytes.substr(head_end + 4);
    while (body.size() < head->length) {
        auto piece = connection.read_some(wait);
        if (!piece) {
            return std::nullopt;
        }
        if (piece->empty()) {
            break;
        }
        body += *piece;
    }
    // Drops whatever arrived beyond the declared length; with one request to a connection, it is
    // not the start of another.
    body.resize(std::min<std::size_t>(body.size(), head->length));
    return ygg_request_of(*head, std::move(body));
}

std::string ygg_response_bytes(const YggResponse& response)
{
    using enum YggResponse::Kind;
    const auto type = response.kind == json  ? "application/json; charset=utf-8"
                      : response.kind == png ? "image/png"
                                             : "text/plain";
    // Content-Length counts the bytes of the body, and the body is written whatever the kind; the
    // kind only picks the type.
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n"
                       "Cache-Control: no-store\r\n\r\n{}",
                       response.status, reason_phrase(response.status), type, response.body.size(), response.body);
}

void refuse_ygg_request(os::Stream& connection, const os::Wait& wait)
{
    if (!connection.write(ygg_response_bytes({.status = 400}), wait)) {
        return;
    }
    connection.finish_writing();
    // Stops at an error, at the peer's end of input or once the limit is reached, so a peer that
    // keeps sending cannot hold the connection for ever.
    for (std::uint64_t drained = 0; drained < most_drained_bytes;) {
        const auto piece = connection.read_some(wait);
        if (!piece || piece->empty()) {
            return;
        }
        drained += piece->size();
    }
}

} // namespace q7::skin
