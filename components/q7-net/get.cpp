/*
 * Reads documents over HTTP with retries, either directly from several URLs or through a cache
 * file with an ETag beside it. The cached path first loads a copy that the caller's reader
 * accepts, then asks the server whether it is current, and falls back to the copy when that fails.
 * The cache file's modification time records the last fetch or confirmation, and the variant with
 * a maximum age trusts that time to skip the request.
 */
#include "q7-net/get.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-net/permits.hpp"
#include "q7-net/retry.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::net {
namespace {

/// A copy at hand is better than a long wait for a fresher one.
constexpr unsigned retries_with_cached_copy = 1;

fs::path etag_path(const fs::path& cache)
{
    return os::path_with_suffix(cache, ".etag");
}

// The tag goes into a request header, and `HttpClient` refuses values with line breaks, so a
// damaged tag file would otherwise make each revalidation fail.
bool is_usable_etag(std::string_view etag)
{
    return !etag.empty() && text::is_ascii(etag) && !text::has_control_chars(etag);
}

/// A reply of success, or 304 when `have_copy`.
Result<Reply> revalidate(const HttpClient& http, const std::string& url, const fs::path& cache, bool have_copy)
{
    Request request{.url = url, .timeout = http.config().document_timeout};
    // The tag is sent only along with a readable copy; without one, a 304 would leave nothing to
    // return.
    if (const auto etag = os::read_file(etag_path(cache)); have_copy && etag && is_usable_etag(*etag)) {
        request.headers.push_back({"If-None-Match", *etag});
    }
    // With the default of 4 retries, a cached copy lowers them to 1, so two attempts in all; a
    // configured 0 stays 0.
    const auto retries = have_copy ? std::min(retries_with_cached_copy, http.config().retries) : http.config().retries;

    Reply reply;
    TRY(with_retries(http, {&url, 1}, retries, [&](const std::string&) -> Attempt {
        reply = TRY(http.send(request));
        if (reply.ok() || (reply.status == status::not_modified && have_copy)) {
            return {};
        }
        if (reply.status == status::not_modified) {
            return std::unexpected(ErrorInfo(ErrorCode::http, "304 but nothing cached").with_detail("url", url));
        }
        auto setback = Setback::of_status(reply.status, url);
        setback.error.context.erase("status");
        return std::unexpected(std::move(setback));
    }));
    return reply;
}

/// The old ETag goes first: left beside a newer body, it could have that body confirmed as the older version.
Result<void> store(const fs::path& cache, const Reply& reply)
{
    log::if_failed(os::remove_file_if_exists(etag_path(cache)), "old ETag not removed");
    // The body is written before its tag. An interruption between the two leaves a body without a
    // tag, which costs only a full fetch next time.
    TRY(os::write_file_atomic(cache, reply.body));
    const auto etag = reply.header("etag").value_or("");
    return is_usable_etag(etag) ? os::write_file_atomic(etag_path(cache), etag) : Result<void>();
}

/// The cached copy, when there is one that `read` accepts.
std::optional<std::string> readable_copy(const fs::path& cache, const DocumentReader& read)
{
    auto copy = os::read_file(cache);
    if (copy && !read(*copy)) {
        log::line("the cached {} is not readable and is fetched anew", cache.filename().string());
        return std::nullopt;
    }
    return copy ? std::optional(std::move(*copy)) : std::nullopt;
}

bool is_younger_than(const fs::path& file, Duration max_age)
{
    const auto info = os::file_info(file);
    const auto time = now();
    // A time in the future, as after the clock was set back, counts as old; otherwise the copy
    // would pass as fresh until the clock caught up.
    return info && info->modified <= time && info->modified > time - max_age;
}

} // namespace

Result<std::string> get_with_retry(const HttpClient& http, const std::vector<std::string>& urls,
                                   const Redirects& redirects)
{
    Reply reply;
    TRY(with_retries(http, urls, http.config().retries, [&](const std::string& url) -> Attempt {
        // The permit lives for one attempt and is given back when the lambda returns, so it is not
        // held between attempts.
        const auto permit = TRY(http.permits().acquire(http.quit_token()));
        reply = TRY(http.send({.url = url, .timeout = http.config().document_timeout, .redirects = redirects}));
        return reply.ok() ? Attempt() : std::unexpected(Setback::of_status(reply.status, url));
    }));
    return std::move(reply.body);
}

Result<Fetched> get_cached(const HttpClient& http, const std::string& url, const fs::path& cache,
                           const DocumentReader& read)
{
    auto copy = readable_copy(cache, read);
    auto reply = revalidate(http, url, cache, copy.has_value());
    if (reply && reply->ok()) {
        // A refused body turns the reply into an error, so it takes the same fallback to the copy
        // as a network failure.
        if (auto accepted = read(reply->body); !accepted) {
            reply = std::move(accepted.error()).with_detail("url", url);
        }
    }
    if (!reply && !copy) {
        return reply.error().with_detail("cache", cache);
    }
    if (!reply) {
        return Fetched{.bytes = std::move(*copy), .from_cache = true, .stale = true};
    }
    if (reply->status == status::not_modified) {
        // Restarts the age that `is_younger_than` measures. `copy` is set here because
        // `revalidate` accepts a 304 only when there is one.
        log::if_failed(os::set_modified(cache, now()), "cache not marked as fresh");
        return Fetched{.bytes = std::move(*copy), .from_cache = true};
    }
    TRY(store(cache, *reply));
    return Fetched{.bytes = std::move(reply->body)};
}

Result<Fetched> get_cached_fresh(Duration max_age, const HttpClient& http, const std::string& url,
                                 const fs::path& cache, const DocumentReader& read)
{
    if (is_younger_than(cache, max_age)) {
        if (auto copy = readable_copy(cache, read)) {
            return Fetched{.bytes = std::move(*copy), .from_cache = true};
        }
    }
    return get_cached(http, url, cache, read);
}

} // namespace q7::net
