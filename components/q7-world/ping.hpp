#pragma once

#include "q7-base/record.hpp"

#include <stop_token>

namespace q7::world {

enum class ServerEdition { java, bedrock };
Q7_ENUM(ServerEdition, java, bedrock);

/// What was learnt of one server, be it only why it did not answer.
struct PingStatus {
    std::string address;
    bool ok = false;
    std::optional<std::string> resolved; ///< "host:port", as it was asked.
    std::optional<std::uint64_t> latency_ms;
    std::optional<std::string> version;
    std::optional<std::int64_t> protocol;
    std::optional<std::int64_t> online;
    std::optional<std::int64_t> max;
    std::optional<std::string> motd;
    std::optional<std::string> favicon; ///< A PNG data URL.
    std::optional<std::string> error;
};
Q7_RECORD(PingStatus, address, ok, resolved, latency_ms, version, protocol, online, max, motd, favicon, error);

struct PingOptions {
    /// For each server; the look-up of its SRV record comes before it.
    Duration timeout = 3s;
    std::stop_token stop{};
};

using PingTarget = std::pair<std::string, ServerEdition>;

/// Asks up to 256 servers, 16 at a time; the answers are in their order. One bad address and nothing is sent.
Result<std::vector<PingStatus>> ping_servers(std::span<const PingTarget> targets, const PingOptions& options = {});

struct ServerAddress {
    std::string host;
    std::optional<std::uint16_t> port;

    bool operator==(const ServerAddress&) const = default;
};

/// "host", "host:port", "[v6]:port" or a bare IPv6 address. A port that is no number is none.
ServerAddress parse_host_port(std::string_view address);

} // namespace q7::world
