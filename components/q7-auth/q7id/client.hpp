#pragma once

#include "q7-auth/q7id/records.hpp"
#include "q7-net/http_client.hpp"

namespace q7::auth {

/// A request to the service's API.
struct ApiRequest {
    net::Method method = net::Method::get;
    /// Begins with "/", and may carry a query.
    std::string path;
    /// Both empty for a request without a body.
    std::string content_type{};
    std::string body{};

    static ApiRequest with_json(net::Method method, std::string path, const json::Value& body);
    static ApiRequest with_png(net::Method method, std::string path, std::string png);
};

/// Speaks to the KVN ID service, one request a call and never twice. Callers branch on the details of its errors:
///
/// - `reason`: `offline`, `badResponse`, `rate_limited`, for a grant `invalidGrant` or `authFailed`, and for the API
///   the service's own code;
/// - `status`, and `retryAfter` in seconds, where there are such;
/// - `server`: the service's own words about a refused grant;
/// - `ambiguous`: the service may have acted although no clear answer came.
class Q7idClient {
public:
    /// Takes its two addresses from the endpoints, once.
    explicit Q7idClient(net::HttpClient http);

    const std::string& web_base_url() const { return web_base_url_; }
    const std::string& id_base_url() const { return id_base_url_; }

    /// Whether the sign-in site answers at all, whatever it answers: the browser cannot sign in where it cannot go.
    Result<void> reach_site() const;
    Result<TokenResponse> exchange_code(std::string_view code, std::string_view verifier) const;
    Result<TokenResponse> refresh(std::string_view refresh_token, Duration timeout) const;
    /// Whether the service confirmed it.
    bool revoke(std::string_view refresh_token) const;
    /// The object that signs the user in on a page of the maker's. A refused token has the reason `ticketExpired`.
    Result<json::Value> web_ticket(std::string_view access_token) const;

    /// The answer's JSON; null for 204.
    Result<json::Value> request(std::string_view access_token, const ApiRequest& request) const;
    /// See `LaunchSession::metadata`.
    Result<std::string> metadata() const;

private:
    struct Answer;

    net::Request grant_request(std::string_view grant, const json::Value& form, Duration timeout) const;
    Result<TokenResponse> ask_for_tokens(std::string_view grant, const json::Value& form, Duration timeout) const;
    Result<Answer> ask(net::Request request, std::string_view subject) const;
    Result<net::Reply> send(net::Request request, std::string_view subject) const;

    net::HttpClient http_;
    std::string web_base_url_;
    std::string id_base_url_;
};

/// Whether the service refused the access token.
bool is_unauthorized(const ErrorInfo& error);

/// Code `parse`, reason `badResponse`.
ErrorInfo bad_response(std::string message);

} // namespace q7::auth
