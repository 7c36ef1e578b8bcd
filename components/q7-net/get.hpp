#pragma once

// Documents that are read whole into memory.

#include "q7-net/http_client.hpp"

namespace q7::net {

/// The body of the first of `urls` to answer with success: they are copies of one resource, tried in turn with growing
/// waits. Transport failures, 408, 429 and 5xx are tried again; any other status only while there is another URL.
/// Fails with the last attempt's error, which for a status is `status_error`. A redirect that `redirects` does not
/// allow is such a status.
Result<std::string> get_with_retry(const HttpClient& http, const std::vector<std::string>& urls,
                                   const Redirects& redirects = {});

struct Fetched {
    std::string bytes;
    /// The bytes are those of the cache file.
    bool from_cache = false;
    /// And only because every attempt failed.
    bool stale = false;
};

/// The caller's reader of a document: fails for bytes that are not one, such as a proxy's page answered with 200.
using DocumentReader = std::function<Result<void>(std::string_view bytes)>;

/// Fetches `url` through the file `cache`, revalidating it by the ETag kept in "<cache>.etag". Only bytes that `read`
/// accepts are stored or given, and a copy that it refuses counts as none; the last bytes it accepted are the ones
/// given. With a cached copy, any failure of the network or the server, or a body that `read` refuses, gives that copy
/// after at most two attempts. Without one, the error has the detail `cache`. Takes no permit.
Result<Fetched> get_cached(const HttpClient& http, const std::string& url, const fs::path& cache,
                           const DocumentReader& read);

/// The same, but a copy that was fetched or revalidated less than `max_age` ago is given without asking.
Result<Fetched> get_cached_fresh(Duration max_age, const HttpClient& http, const std::string& url,
                                 const fs::path& cache, const DocumentReader& read);

} // namespace q7::net
