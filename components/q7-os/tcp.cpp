/*
 * Listens and connects on the IPv4 loopback address and examines peer addresses. `on_loopback`
 * sets up a bound, non-blocking socket and records its real port; `accept` then waits for
 * connections and wraps each in a `Stream`. Connecting goes through `connect_tcp`, like any other
 * host.
 */
#include "q7-os/tcp.hpp"

#include "q7-os/remote.hpp"
#include "q7-os/syscall.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <bit>

namespace q7::os {
namespace {

constexpr int socket_flags = SOCK_NONBLOCK | SOCK_CLOEXEC;

sockaddr loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The cast compiles only because both structures have the same size. Port and address are
    // stored in network order.
    return std::bit_cast<sockaddr>(address);
}

Result<Descriptor> tcp_socket()
{
    return owned(::socket(AF_INET, SOCK_STREAM | socket_flags, 0));
}

} // namespace

Result<TcpListener> TcpListener::on_loopback(std::uint16_t port)
{
    auto socket = TRY(tcp_socket());
    const int on = 1;
    // Has to come before `bind`. It lets a port be taken again while old connections on it linger
    // in TIME_WAIT.
    TRY(checked(::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on)));
    auto address = loopback(port);
    socklen_t size = sizeof address;
    TRY(checked(::bind(socket.get(), &address, size)));
    TRY(checked(::listen(socket.get(), SOMAXCONN)));
    // Reads the address back, because for port 0 the system picks the number during `bind`.
    TRY(checked(::getsockname(socket.get(), &address, &size)));
    return TcpListener(std::move(socket), ntohs(std::bit_cast<sockaddr_in>(address).sin_port));
}

Result<Stream> TcpListener::accept(const Wait& wait)
{
    while (true) {
        TRY(wait_until_ready({socket_.get()}, Ready::to_read, wait));
        // Accepted sockets do not inherit the listener's non-blocking mode on Linux, so the flags
        // are given again.
        if (const int connection = ::accept4(socket_.get(), nullptr, nullptr, socket_flags); connection != -1) {
            return Stream(Descriptor(connection));
        }
        // A waiting connection can vanish before it is accepted; that is no failure of the
        // listener, so the wait resumes.
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
            return last_failure();
        }
    }
}

Result<Stream> connect_loopback(std::uint16_t port, const Wait& wait)
{
    return connect_tcp({"127.0.0.1", port}, wait);
}

std::optional<std::string> peer_address(const Stream& connection)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof(peer);
    if (::getpeername(connection.descriptor(), reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
        return std::nullopt;
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    // For another family this pointer is meaningless, but the check below returns before it is
    // used.
    const void* address = peer.ss_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(peer).sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr);
    if ((peer.ss_family != AF_INET && peer.ss_family != AF_INET6) ||
        ::inet_ntop(peer.ss_family, address, text.data(), text.size()) == nullptr) {
        return std::nullopt;
    }
    return std::string(text.data());
}

bool is_loopback_address(std::string_view address)
{
    // `inet_pton` needs a terminated string, which a view does not promise.
    const std::string text(address);
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24U) == 127U;
    }
    in6_addr v6{};
    return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace q7::os
