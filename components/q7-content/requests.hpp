#pragma once

// What the requests to all three catalogs have in common.

#include "q7-base/json.hpp"
#include "q7-net/request.hpp"

namespace q7::content {

/// A POST of `body`, or a GET when there is none.
net::Request json_request(std::string url, const std::optional<json::Value>& body);

/// Tells the maker's services which install is asking.
net::Header device_header(std::string device);

/// As a request's time-out, and so never zero.
Duration time_left(Deadline deadline);

/// The failure with the code `network`, unless it is the launcher's quitting or a reply too large to read, which has
/// the code `parse`: the service did answer, and would answer the same again.
ErrorInfo transport_error(const net::Failure& failure, std::string_view url);
/// "HTTP 403 Forbidden", with the start of the body as the detail `body`.
ErrorInfo reply_error(const net::Reply& reply, std::string_view url);

} // namespace q7::content
