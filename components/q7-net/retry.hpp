#pragma once

#include "q7-net/http_client.hpp"

#include <span>

namespace q7::net {

/// A failed attempt, and what may come of another. Errors and failures convert to it, so an attempt can use `TRY`.
struct Setback {
    enum class Outlook {
        passing,      ///< The same URL may do better next time.
        lasting,      ///< Worth another attempt only where there are other URLs.
        no_such_host, ///< The URL's name does not resolve.
    };

    Setback(ErrorInfo cause, Outlook prospect = Outlook::passing) : error(std::move(cause)), outlook(prospect) {}
    Setback(Failure failure);

    /// `status_error`; it is passing for 408, 429 and 5xx.
    static Setback of_status(int status, std::string_view url);
    /// The same for a file's download, which tries again after any status but a client error other than 408 and 429:
    /// a 3xx that was not followed may come out otherwise next time.
    static Setback of_download_status(int status, std::string_view url);

    ErrorInfo error;
    Outlook outlook;
};

using Attempt = std::expected<void, Setback>;

/// Calls `attempt` with each of `urls` in turn, round and round with the client's growing waits, until it succeeds or
/// `retries` further attempts have failed; the error is the last one's. A URL under `.invalid` that does not resolve
/// never will: it drops out, and costs the others neither an attempt nor a wait.
Result<void> with_retries(const HttpClient& http, std::span<const std::string> urls, unsigned retries,
                          const std::function<Attempt(const std::string& url)>& attempt);

} // namespace q7::net
