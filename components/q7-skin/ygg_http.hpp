#pragma once

// The skin server's side of HTTP/1.1: one request a connection, read whole within bounds, and one answer that closes
// it.

#include "q7-os/tcp.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q7::skin {

struct YggRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
    std::string body;
};

struct YggResponse {
    enum class Kind { json, png, empty };
    int status = 200;
    Kind kind = Kind::empty;
    std::string body;
};

/// "%2B" becomes "+", and "+" a space; text that is not UTF-8 is replaced.
std::string form_url_decode(std::string_view bytes);

struct YggHead {
    std::string method;
    std::string target;
    std::uint64_t length = 0; ///< Of the body.
};

/// The request line and the body's length of a head without its blank line; nothing when it is malformed.
std::optional<YggHead> parse_ygg_head(std::string_view head);
YggRequest ygg_request_of(const YggHead& head, std::string body);

/// The request on `connection`: its head up to 16 KiB and its body up to 64 KiB; nothing when it is malformed,
/// longer or cut off.
std::optional<YggRequest> read_ygg_request(os::Stream& connection, const os::Wait& wait);
/// `response` as it goes on the wire, with the header that closes the connection after it.
std::string ygg_response_bytes(const YggResponse& response);
/// Answers 400. Closing a connection with input unread resets it, and the answer may be lost on the way: what the
/// peer still sends is read until it has heard and closes too.
void refuse_ygg_request(os::Stream& connection, const os::Wait& wait);

} // namespace q7::skin
