/*
 * Turns a host name into a connected socket. Look-ups run on a detached thread through
 * `wait_for_resolver`, so a caller can give up while the system call goes on. The `HostPort` form
 * of `connect_to` resolves first, then hands one address after another to the `Address` form,
 * which makes a non-blocking attempt bounded by the same `Wait`. TCP connections and datagram
 * sockets both come from this path, while SRV queries share only the resolver thread.
 */
#include "q7-os/remote.hpp"

#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/syscall.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <resolv.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace q7::os {
namespace {

// A copy of one `getaddrinfo` result, wide enough for either IP family, so that it outlives the
// list it came from.
struct Address {
    sockaddr_storage storage{};
    socklen_t size = 0;
};

/// Runs a call that cannot be interrupted, and stops waiting for it when `wait` ends.
template <class T>
Result<T> wait_for_resolver(const Wait& wait, std::function<Result<T>()> look_up)
{
    // Held by both the caller and the thread, because either may finish first. If the caller gives
    // up, the thread still has a valid place to write, and the last holder frees it.
    struct Shared {
        Wakeup done;
        Result<T> answer;
    };
    const auto shared = std::make_shared<Shared>();
    // `look_up` must own all it uses, since it may run on after the caller's frame is gone. The
    // answer is stored before `notify`, so a caller that has seen the signal can read it without a
    // lock.
    spawn_thread("resolver", [shared, look_up = std::move(look_up)](const std::stop_token&) {
        shared->answer = look_up();
        shared->done.notify();
    }).detach();
    while (!shared->done.wait_until(wait.stop, wait.deadline)) {
        TRY(wait.check());
    }
    return std::move(shared->answer);
}

Result<std::vector<Address>> resolve(const HostPort& peer, int type)
{
    // The port is passed as digits, so no service name is looked up. Naming the socket type keeps
    // an address from being listed once for each type.
    const addrinfo hints{.ai_flags = AI_NUMERICSERV, .ai_family = AF_UNSPEC, .ai_socktype = type};
    addrinfo* first = nullptr;
    // `getaddrinfo` returns codes of its own rather than setting `errno`, hence `gai_strerror`.
    if (const int failure = ::getaddrinfo(peer.host.c_str(), std::to_string(peer.port).c_str(), &hints, &first)) {
        return ErrorInfo(ErrorCode::network, ::gai_strerror(failure));
    }
    const ScopeExit release([&] { ::freeaddrinfo(first); });
    std::vector<Address> addresses;
    for (const auto* found = first; found != nullptr; found = found->ai_next) {
        auto& address = addresses.emplace_back(Address{.size = found->ai_addrlen});
        std::memcpy(&address.storage, found->ai_addr, found->ai_addrlen);
    }
    return addresses;
}

Result<Descriptor> connect_to(const Address& address, int type, const Wait& wait)
{
    // Being non-blocking, `connect` normally answers EINPROGRESS at once, and the handshake is
    // then waited for under `wait`.
    auto socket = TRY(owned(::socket(address.storage.ss_family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)));
    const auto* peer = reinterpret_cast<const sockaddr*>(&address.storage);
    if (::connect(socket.get(), peer, address.size) == -1 && errno != EINPROGRESS) {
        return last_failure();
    }
    // Becoming writable only means that the attempt has ended. A refused connection also gets
    // here, with `getsockopt` succeeding and ECONNREFUSED in `outcome`.
    TRY(wait_until_ready({socket.get()}, Ready::to_write, wait));
    int outcome = 0;
    socklen_t size = sizeof outcome;
    TRY(checked(::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &outcome, &size)));
    if (outcome != 0) {
        return system_failure(static_cast<std::errc>(outcome));
    }
    return socket;
}

Result<Descriptor> connect_to(const HostPort& peer, int type, const Wait& wait)
{
    // The lambda copies `peer` and `type`, as the look-up may outlive this call.
    auto addresses = TRY(wait_for_resolver<std::vector<Address>>(wait, [=] { return resolve(peer, type); }));
    if (type == SOCK_DGRAM) {
        // No handshake tells whether an address answers, so the likelier family goes first.
        std::ranges::stable_partition(addresses,
                                      [](const Address& address) { return address.storage.ss_family == AF_INET; });
    }
    // Starts as a failure so that the loop is entered, and stays as the answer for an empty list.
    // Otherwise the caller gets the first socket that connects, or the error of the last address
    // tried.
    Result<Descriptor> socket = ErrorInfo(ErrorCode::network, "could not resolve to any address");
    for (auto address = addresses.begin(); !socket && address != addresses.end(); ++address) {
        socket = connect_to(*address, type, wait);
    }
    return socket;
}

std::optional<HostPort> first_srv_target(std::span<const unsigned char> answer)
{
    // A record's data: priority, weight and port, of two bytes each, then the target.
    constexpr int port_offset = 4;
    constexpr int target_offset = 6;

    ns_msg message{};
    if (::ns_initparse(answer.data(), static_cast<int>(answer.size()), &message) != 0) {
        return std::nullopt;
    }
    ns_rr record{};
    // `ns_parserr` fails for an index past the last answer, which ends the loop.
    for (int index = 0; ::ns_parserr(&message, ns_s_an, index, &record) == 0; ++index) {
        std::array<char, NS_MAXDNAME> name{};
        // Data of 6 bytes or fewer has no target; the check also keeps the port read in bounds.
        // `dn_expand` needs the whole message, because a compressed name can point back to earlier
        // bytes.
        if (record.type != ns_t_srv || record.rdlength <= target_offset ||
            ::dn_expand(answer.data(), answer.data() + answer.size(), record.rdata + target_offset, name.data(),
                        name.size()) < 0) {
            continue;
        }
        // A target that is only the root leaves an empty name and is passed over. The port is in
        // network order: bytes 0x1F 0x90 give 8080.
        if (const auto target = text::trim_end(name.data(), "."); !target.empty()) {
            return HostPort{std::string(target), static_cast<std::uint16_t>(::ns_get16(record.rdata + port_offset))};
        }
    }
    return std::nullopt;
}

std::optional<HostPort> query_srv(const std::string& name)
{
    // The resolver's state is per thread, and this thread is about to end.
    struct __res_state resolver{};
    if (::res_ninit(&resolver) != 0) {
        return std::nullopt;
    }
    const ScopeExit close([&] { ::res_nclose(&resolver); });
    std::vector<unsigned char> answer(NS_MAXMSG);
    const int size = ::res_nquery(&resolver, name.c_str(), ns_c_in, ns_t_srv, answer.data(), NS_MAXMSG);
    // The size is -1 on failure and may exceed the buffer for a cut answer. Clamping turns -1 into
    // an empty answer, which `ns_initparse` rejects.
    answer.resize(std::clamp(size, 0, NS_MAXMSG));
    return first_srv_target(answer);
}

} // namespace

bool is_ip_address(const std::string& host)
{
    // Only a buffer for the parsed bytes: its 16 bytes hold either family, and the value is
    // dropped.
    in6_addr parsed{};
    return ::inet_pton(AF_INET, host.c_str(), &parsed) == 1 || ::inet_pton(AF_INET6, host.c_str(), &parsed) == 1;
}

std::optional<HostPort> lookup_srv(const std::string& name, const std::stop_token& stop)
{
    // Passes on the stop token and sets no deadline. A failed or stopped look-up and a missing
    // record both end as no value.
    return wait_for_resolver<std::optional<HostPort>>({.stop = stop}, [name] { return query_srv(name); })
        .value_or(std::nullopt);
}

Result<Stream> connect_tcp(const HostPort& peer, const Wait& wait)
{
    auto socket = TRY(connect_to(peer, SOCK_STREAM, wait));
    const int on = 1;
    TRY(checked(::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on)));
    return Stream(std::move(socket));
}

Result<DatagramSocket> DatagramSocket::connect(const HostPort& peer, const Wait& wait)
{
    return DatagramSocket(TRY(connect_to(peer, SOCK_DGRAM, wait)));
}

Result<void> DatagramSocket::send(std::string_view datagram, const Wait& wait)
{
    TRY(wait_until_ready({socket_.get()}, Ready::to_write, wait));
    return checked(static_cast<int>(::send(socket_.get(), datagram.data(), datagram.size(), 0)));
}

Result<std::string> DatagramSocket::receive(std::size_t limit, const Wait& wait)
{
    std::string datagram(limit, '\0');
    while (true) {
        TRY(wait_until_ready({socket_.get()}, Ready::to_read, wait));
        // A datagram of zero bytes is valid and gives an empty string, so only -1 counts as
        // failure.
        if (const auto size = ::recv(socket_.get(), datagram.data(), datagram.size(), 0); size != -1) {
            datagram.resize(size);
            return datagram;
        }
        // A socket reported as readable can still have nothing to give, for instance after a bad
        // checksum, so EAGAIN leads back to waiting.
        if (errno != EAGAIN && errno != EINTR) {
            return last_failure();
        }
    }
}

} // namespace q7::os
