#pragma once

#include "q7-base/error.hpp"
#include "q7-os/stream.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q7::os {

/// Listens on 127.0.0.1 until it is destroyed. No child inherits it.
class TcpListener {
public:
    /// Port 0 lets the system choose; a port in use fails with `address_in_use`.
    static Result<TcpListener> on_loopback(std::uint16_t port = 0);

    std::uint16_t port() const { return port_; }
    Result<Stream> accept(const Wait& wait);

private:
    TcpListener(Descriptor socket, std::uint16_t port) : socket_(std::move(socket)), port_(port) {}

    Descriptor socket_;
    std::uint16_t port_;
};

/// Connects to `port` on 127.0.0.1.
Result<Stream> connect_loopback(std::uint16_t port, const Wait& wait);

/// The address of a connection's peer as text ("127.0.0.1", "::1"); none when the system cannot tell.
std::optional<std::string> peer_address(const Stream& connection);

/// Whether an address is one of this machine's own: 127.0.0.0/8 or ::1. An IPv4 address written in IPv6 form is not.
bool is_loopback_address(std::string_view address);

} // namespace q7::os
