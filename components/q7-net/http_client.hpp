#pragma once

#include "q7-base/units.hpp"
#include "q7-net/request.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace q7::net {

/// Empty texts mean none.
struct Proxies {
    std::string http;
    std::string https;
    /// Hosts and domains that are reached directly, separated by commas.
    std::string except;
};

struct HttpConfig {
    /// The first wait between attempts; it doubles with each further one.
    Duration base_delay = 400ms;
    Duration connect_timeout = 15s;
    /// The wait for a reply's head, and for each further piece of it.
    Duration timeout = 60s;
    /// A transfer that stays below `min_rate` bytes a second for `slow_period` fails as timed out: a host that sends
    /// a byte now and then would hold its permit for as long as the launcher runs. Only a host that all but stalls
    /// falls below it: a slow link is shared by up to `max_parallel` transfers, and each retry starts its file again.
    std::uint64_t min_rate = 32;
    Duration slow_period = 60s;
    /// For the whole exchange of each attempt at a document, which `get_with_retry` and `get_cached` read.
    Duration document_timeout = 2min;
    /// How many transfers hold a permit at once.
    std::size_t max_parallel = 16;
    /// A file known to be larger comes in `segments` ranges.
    std::uint64_t segment_threshold = 32 * MiB;
    std::uint64_t segments = 4;
    /// Attempts after the first.
    unsigned retries = 4;
    /// The longest body that a whole-body read takes when its request sets no `max_body`: the launcher's documents
    /// are far smaller, and a body without end would grow until the launcher is killed.
    std::uint64_t max_whole_body = 32 * MiB;

    Proxies proxies{};
    /// Asked for the proxy of each request whose scheme `proxies` leaves unset: a proxy URL, or none to go direct.
    /// `except` still holds.
    std::function<std::optional<std::string>(const std::string& url)> fallback_proxy{};
    /// The certificates to trust in place of the system's.
    fs::path ca_file{};

    /// The defaults, with `HTTP_PROXY`, `HTTPS_PROXY`, `ALL_PROXY`, `NO_PROXY` (in either case) and `SSL_CERT_FILE`;
    /// for a scheme that they leave unset, the desktop's own proxy settings. A configuration made in any other way
    /// takes nothing from the environment or the desktop.
    static HttpConfig from_env();
};

class Permits;

/// The launcher's way to the network, over http and https only. Copies are cheap and share their connections and
/// permits; any thread may use one. Once `quit` is requested, every call ends at once with `ErrorInfo::stopped()`.
class HttpClient {
public:
    explicit HttpClient(HttpConfig config = {}, std::stop_token quit = {});

    /// Sends one request, without retry or permit, and reads the whole reply.
    Exchange send(const Request& request) const;
    /// The same, handing the body to `reader` instead.
    Exchange send(const Request& request, const ReplyReader& reader) const;
    /// `send`, for callers to whom one failure is like another.
    Result<Reply> fetch(const Request& request) const;

    const HttpConfig& config() const;
    const std::stop_token& quit_token() const;
    /// The wait before retry number `n + 1`.
    Duration retry_delay(unsigned n) const;
    /// What bounds the transfers of `get_with_retry` and of downloads.
    Permits& permits() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace q7::net
