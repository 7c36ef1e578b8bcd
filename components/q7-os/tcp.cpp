#include "q7-os/tcp.hpp"

#include "q7-os/remote.hpp"
#include "q7-os/syscall.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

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
    TRY(checked(::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on)));
    auto address = loopback(port);
    socklen_t size = sizeof address;
    TRY(checked(::bind(socket.get(), &address, size)));
    TRY(checked(::listen(socket.get(), SOMAXCONN)));
    TRY(checked(::getsockname(socket.get(), &address, &size)));
    return TcpListener(std::move(socket), ntohs(std::bit_cast<sockaddr_in>(address).sin_port));
}

Result<Stream> TcpListener::accept(const Wait& wait)
{
    while (true) {
        TRY(wait_until_ready({socket_.get()}, Ready::to_read, wait));
        if (const int connection = ::accept4(socket_.get(), nullptr, nullptr, socket_flags); connection != -1) {
            return Stream(Descriptor(connection));
        }
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
            return last_failure();
        }
    }
}

Result<Stream> connect_loopback(std::uint16_t port, const Wait& wait)
{
    return connect_tcp({"127.0.0.1", port}, wait);
}

} // namespace q7::os
