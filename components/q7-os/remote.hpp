#pragma once

#include "q7-os/stream.hpp"

/// Reaching other machines by name. The system's resolver cannot be interrupted, so a look-up that outlasts its wait is
/// left to finish on a thread of its own.
namespace q7::os {

struct HostPort {
    std::string host; ///< A name or an address; IPv6 without brackets.
    std::uint16_t port = 0;
};

bool is_ip_address(const std::string& host);

/// The first SRV record of `name` that has a target; none also when the look-up fails.
std::optional<HostPort> lookup_srv(const std::string& name, const std::stop_token& stop);

/// Tries the host's addresses in turn. Small writes are sent at once.
Result<Stream> connect_tcp(const HostPort& peer, const Wait& wait);

/// A UDP socket that talks to one peer, over IPv4 where the peer has such an address.
class DatagramSocket {
public:
    static Result<DatagramSocket> connect(const HostPort& peer, const Wait& wait);

    Result<void> send(std::string_view datagram, const Wait& wait);
    /// One datagram, cut to `limit` bytes.
    Result<std::string> receive(std::size_t limit, const Wait& wait);

private:
    explicit DatagramSocket(Descriptor socket) : socket_(std::move(socket)) {}

    Descriptor socket_;
};

} // namespace q7::os
