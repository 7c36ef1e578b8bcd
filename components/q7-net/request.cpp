/*
 * Supplies the small conversions around an HTTP exchange: names for methods and statuses, a
 * request's body with its type, lookups in a reply's headers, and errors made from a status. The
 * number lookups build on each other, from the header search to the decimal parser, and the status
 * error takes its message from the phrase table. Nothing here does I/O or keeps state between
 * calls.
 */
#include "q7-net/request.hpp"

#include "q7-base/text.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace q7::net {
namespace {

// The text is a view of a string literal, so it stays valid for the whole run of the program.
struct Phrase {
    int status;
    std::string_view text;
};

/// HTTP/2 carries no phrases, and what a server writes in HTTP/1.1 is its own choice.
constexpr auto phrases = std::to_array<Phrase>({
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
});

} // namespace

std::string_view method_name(Method method)
{
    // The order must follow the enumerators of `Method`, because the enumerator's value is the
    // index: `Method::delete_` is 4 and gives "DELETE".
    constexpr std::array names{"GET", "HEAD", "POST", "PUT", "DELETE"};
    // A value outside the enumeration makes `at` throw instead of reading past the table.
    return names.at(std::to_underlying(method));
}

Redirects Redirects::never()
{
    // `limit` keeps its default but is not reached, since the first target is already turned down.
    return {.allow = [](const std::string&) { return false; }};
}

void Request::set_body(std::string_view content_type, std::string bytes)
{
    // Appends without looking for an earlier `Content-Type`, so a second call would leave two of
    // them.
    headers.push_back({"Content-Type", std::string(content_type)});
    body = std::move(bytes);
}

bool Reply::ok() const
{
    // The status starts as 0, so a reply that was never filled in is not ok either.
    constexpr int last_success = 299;
    return status >= status::ok && status <= last_success;
}

std::optional<std::string_view> Reply::header(std::string_view name) const
{
    // The value is handed out as stored: trimming must be done by whoever fills `headers`. The
    // view points into this reply and dies with it or with a change to its headers.
    const auto found = std::ranges::find_if(
        headers, [&](const Header& header) { return text::equals_ignore_case(header.name, name); });
    return found == headers.end() ? std::nullopt : std::optional<std::string_view>(found->value);
}

std::optional<std::uint64_t> Reply::header_number(std::string_view name) const
{
    // An absent header takes the same way as one with an empty value.
    return parse_decimal(header(name).value_or(""));
}

std::optional<std::uint64_t> parse_decimal(std::string_view text)
{
    // "+12" is parsed as "12". Without the prefix the text goes on unchanged, and only one "+" is
    // taken off.
    return text::to_number<std::uint64_t>(text::strip_prefix(text, "+").value_or(text));
}

std::string status_text(int status)
{
    const auto* const found = std::ranges::find(phrases, status, &Phrase::status);
    // The number comes first in both cases, so a status that is not in the table can still be told
    // from the message.
    return std::to_string(status) + " " + std::string(found == phrases.end() ? "<unknown status code>" : found->text);
}

ErrorInfo status_error(int status, std::string_view url)
{
    return ErrorInfo(ErrorCode::http, "HTTP " + status_text(status))
        .with_detail("url", url)
        .with_detail("status", status);
}

} // namespace q7::net
