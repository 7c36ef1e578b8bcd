#pragma once

// CurseForge is reached through the maker's gateway, which spends one daily quota for all players. So answers are
// cached, and a gateway that fails is left alone for a while.

#include "q7-base/guarded.hpp"
#include "q7-base/json.hpp"
#include "q7-net/http_client.hpp"

#include <atomic>

namespace q7::content {

using CfBody = std::shared_ptr<const std::string>;

/// The latest 400 answers.
class CfReplyCache {
public:
    /// Null when there is no fresh one.
    CfBody get(const std::string& key) const;
    void put(const std::string& key, Duration lifetime, CfBody body);

private:
    struct Entry {
        Clock::time_point inserted;
        Deadline expires;
        CfBody body;
    };

    Guarded<std::map<std::string, Entry>> entries_;
};

/// Until when the gateway counts as disabled.
struct CfDisabledMark {
    Deadline until = Deadline::min();
    /// "network", "timeout", "global", "cf_disabled" or "upstream".
    std::string why;
};

/// The way to the gateway; its calls are in api.hpp and download.hpp. Copies share `shared`.
struct CfClient {
    struct Shared {
        CfReplyCache cache;
        Guarded<CfDisabledMark> disabled;
        /// Requests sent since the launcher started.
        std::atomic<std::uint64_t> calls = 0;
    };

    std::string base;
    std::string device;
    net::HttpClient http;
    /// How long the gateway may take before it counts as disabled.
    Duration patience = 8s;
    /// One second of the waits that the gateway asks for.
    Duration retry_unit = 1s;
    std::optional<Deadline> deadline;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    /// A copy whose calls give up `limit` from now. That is the caller's haste, and is not held against the gateway.
    CfClient within(Duration limit) const;
};

/// The answer to a GET of `path`, or to a POST when there is a `body`, from the cache while it is younger than
/// `lifetime`. Fails at once, with the reason `cfDisabled`, while the gateway is disabled.
Result<CfBody> cf_send(const CfClient& client, std::string_view path, const std::optional<json::Value>& body,
                       Duration lifetime);

/// Why the gateway is disabled, while it is.
std::optional<std::string> cf_disabled_reason(const CfClient& client);
/// Fails with `cf_disabled_error` and the detail `why` while the gateway is disabled.
Result<void> check_cf_enabled(const CfClient& client);
/// "CurseForge is temporarily unavailable", with the reason `cfDisabled`.
ErrorInfo cf_disabled_error();

/// A request that names the device and follows no redirect. It is counted as sent.
net::Request begin_cf_request(const CfClient& client, std::string_view path, const std::optional<json::Value>& body);
/// The error for an answer that is no success. One that says the gateway is down or spent disables it.
ErrorInfo cf_error_from_status(const CfClient& client, std::string_view url, const net::Reply& reply);
/// The seconds that a `cfRateLimited` error asks to wait; none for any other.
std::optional<std::uint64_t> cf_retry_after(const ErrorInfo& error);

} // namespace q7::content
