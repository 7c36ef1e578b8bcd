/*
 * Decides whether a failed attempt is worth repeating, and runs the attempts. A failure or a
 * status is first turned into an error with an outlook; the retry loop then reads that outlook to
 * drop a URL, give up, or wait and go on with the next.
 */
#include "q7-net/retry.hpp"

#include "q7-base/threads.hpp"
#include "q7-net/url.hpp"

#include <deque>

namespace q7::net {
namespace {

using Outlook = Setback::Outlook;

// A URL that cannot be parsed counts as not reserved and so keeps its turns.
bool has_reserved_host(std::string_view url)
{
    const auto parsed = parse_url(url);
    return parsed && parsed->is_within("invalid");
}

} // namespace

// Only `error` is moved out of the failure, so its `kind` can still be read below.
Setback::Setback(Failure failure) : error(std::move(failure.error)), outlook(Outlook::passing)
{
    if (failure.kind == Failure::Kind::unresolved) {
        outlook = Outlook::no_such_host;
    } else if (failure.kind == Failure::Kind::too_large) {
        // The body would be as long the next time.
        outlook = Outlook::lasting;
    }
}

Setback Setback::of_status(int status, std::string_view url)
{
    // 503 is passing; 404 and also 304 are lasting.
    const bool passing =
        status == status::request_timeout || status == status::too_many_requests || status >= status::server_error;
    return {status_error(status, url), passing ? Outlook::passing : Outlook::lasting};
}

Setback Setback::of_download_status(int status, std::string_view url)
{
    // Here 304 is passing, since it lies outside 400 to 499.
    const bool client_error = status >= status::bad_request && status < status::server_error;
    const bool passing = !client_error || status == status::request_timeout || status == status::too_many_requests;
    return {status_error(status, url), passing ? Outlook::passing : Outlook::lasting};
}

Result<void> with_retries(const HttpClient& http, std::span<const std::string> urls, unsigned retries,
                          const std::function<Attempt(const std::string& url)>& attempt)
{
    std::deque<std::string> turns(urls.begin(), urls.end());
    // Returned as it is only when `urls` is empty.
    ErrorInfo error(ErrorCode::other, "no URL");
    unsigned failures = 0;
    while (!turns.empty()) {
        auto url = std::move(turns.front());
        turns.pop_front();
        auto outcome = attempt(url);
        if (outcome) {
            return {};
        }
        auto& [cause, outlook] = outcome.error();
        error = std::move(cause);
        // The URL is not queued again and `failures` stays as it was, but the error is kept in
        // case no other URL is left.
        if (outlook == Outlook::no_such_host && has_reserved_host(url)) {
            continue;
        }
        // With `retries` 2, the third counted failure ends the loop. An empty queue means that
        // this URL was the only one left.
        if (failures == retries || (outlook == Outlook::lasting && turns.empty())) {
            break;
        }
        turns.push_back(std::move(url));
        // The first wait is for failure 0. A quit during the wait outranks the last error.
        if (!sleep_for(http.quit_token(), http.retry_delay(failures++))) {
            return ErrorInfo::stopped();
        }
    }
    return error;
}

} // namespace q7::net
