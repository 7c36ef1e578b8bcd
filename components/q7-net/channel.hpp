#pragma once

// The one place that drives libcurl. Only the HTTP client uses it.

#include "q7-base/guarded.hpp"
#include "q7-net/http_client.hpp"
#include "q7-net/url.hpp"

#include <memory>
#include <vector>

namespace q7::net {

/// One request to one URL; a redirect is a reply like any other.
struct Hop {
    Url url;
    Method method = Method::get;
    std::vector<Header> headers;
    std::string_view body;
    Duration connect_timeout{};
    Duration read_timeout{};
    std::optional<Duration> head_timeout{};
    Deadline deadline = Deadline::max();
};

/// Carries one hop at a time, on the calling thread, and keeps its connections open for the next.
class Channel {
public:
    Channel();

    /// The reply has no body, and a failure does not name the URL yet.
    Exchange carry(const Hop& hop, const HttpConfig& config, const ReplyReader& reader, const std::stop_token& stop);

    const std::string& last_host() const { return last_host_; }

private:
    using Handle = std::unique_ptr<void, void (*)(void*)>;

    Handle multi_;
    Handle easy_;
    std::string last_host_;
};

/// The channels that are not in use.
class ChannelPool {
public:
    /// One that last talked to `host` when there is one, for it is likely to be connected still.
    Channel take(std::string_view host);
    void put_back(Channel channel);

private:
    Guarded<std::vector<Channel>> idle_;
};

} // namespace q7::net
