#pragma once

// One HTTP exchange: what is asked, what comes back, and how it can fail.

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q7::net {

enum class Method { get, head, post, put, delete_ };

/// "GET"
std::string_view method_name(Method method);

struct Header {
    std::string name;
    std::string value;
};

/// A redirect that is not allowed is handed back as the reply. One that leaves http and https is a failure, and
/// `Authorization` never goes to another origin.
struct Redirects {
    /// One more than this fails with "too many redirects".
    unsigned limit = 10;
    /// Asked about each target; empty allows all.
    std::function<bool(const std::string& url)> allow{};

    static Redirects never();
};

struct Request {
    Method method = Method::get;
    std::string url;
    /// These replace the client's own (`User-Agent`, `Accept-Encoding`).
    std::vector<Header> headers{};
    std::string body{};

    /// For the whole exchange, redirects and body included. None by default: a healthy download may take hours.
    std::optional<Duration> timeout{};
    /// In place of the client's `connect_timeout`.
    std::optional<Duration> connect_timeout{};
    /// In place of the client's `timeout`: the wait for the reply's head and for each further piece.
    std::optional<Duration> read_timeout{};
    /// In place of `read_timeout` until the head has arrived.
    std::optional<Duration> head_timeout{};

    Redirects redirects{};
    /// A longer body fails as `too_large`: before it is read when its length is announced.
    std::optional<std::uint64_t> max_body{};

    /// Sets the body with its `Content-Type`.
    void set_body(std::string_view content_type, std::string bytes);
};

struct Reply {
    int status = 0;
    std::vector<Header> headers{};
    /// Empty when the body was streamed.
    std::string body{};

    /// 200 to 299.
    bool ok() const;
    /// The first header of that name, in any letter case, without white space at its ends.
    std::optional<std::string_view> header(std::string_view name) const;
    /// The header as a decimal number with an optional "+".
    std::optional<std::uint64_t> header_number(std::string_view name) const;
    /// `Retry-After` in seconds; none for its date form.
    std::optional<std::uint64_t> retry_after() const { return header_number("retry-after"); }
};

/// Takes a reply as it arrives. An error from either function ends the exchange as `refused`.
struct ReplyReader {
    /// Called once before any piece, whatever the status. May be empty.
    std::function<Result<void>(const Reply& head)> on_head{};
    std::function<Result<void>(std::string_view piece)> on_piece{};
};

/// Why an exchange gave no whole reply. A failing status is a reply, not a failure.
struct Failure {
    enum class Kind {
        unresolved,  ///< The host name has no address.
        unconnected, ///< Refused, unreachable, an untrusted certificate, or no connection in time.
        timed_out,   ///< The request's own `timeout` passed, or the server fell silent.
        broken,      ///< Anything else: a bad URL, a cut connection, too many redirects.
        too_large,   ///< The body is longer than `max_body`.
        refused,     ///< The `ReplyReader` ended it.
        stopped,     ///< The launcher quits.
    };

    Kind kind = Kind::broken;
    /// What to report: `offline` for the first three kinds, else `network`, with the detail `url`. For `refused` it is
    /// the reader's error, and for `stopped` `ErrorInfo::stopped()`.
    ErrorInfo error{};
    /// Whether the server may have received the request. False only when it certainly has not.
    bool sent = false;
    /// Status and headers, when it failed in the body.
    std::optional<Reply> head{};
};

using Exchange = std::expected<Reply, Failure>;

/// An unsigned decimal number with an optional "+", as services write them in headers and texts.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

/// "404 Not Found", or "599 <unknown status code>".
std::string status_text(int status);

/// Code `http`, "HTTP 404 Not Found", with the details `url` and `status`.
ErrorInfo status_error(int status, std::string_view url);

/// The statuses that callers tell apart.
namespace status {
inline constexpr int ok = 200;
inline constexpr int no_content = 204;
inline constexpr int partial_content = 206;
inline constexpr int not_modified = 304;
inline constexpr int bad_request = 400;
inline constexpr int unauthorized = 401;
inline constexpr int forbidden = 403;
inline constexpr int not_found = 404;
inline constexpr int request_timeout = 408;
inline constexpr int gone = 410;
inline constexpr int length_required = 411;
inline constexpr int payload_too_large = 413;
inline constexpr int unsupported_media_type = 415;
inline constexpr int too_many_requests = 429;
inline constexpr int server_error = 500; ///< And all above it.
inline constexpr int unavailable = 503;
} // namespace status

} // namespace q7::net
