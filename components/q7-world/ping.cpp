/*
 * Asks game servers for their status and times the answers. `ping_servers` checks the whole list,
 * then runs `ping_address` for several targets at once; that settles the peer, picks the Java
 * exchange over TCP or the Bedrock one over datagrams, and turns a failure into text in the
 * status. An exchange passes one `PingStatus` on to its reply reader and sets the latency itself.
 * The Java exchange must keep its order on one stream: handshake and status request, status reply,
 * then the ping packet.
 */
#include "q7-world/ping.hpp"

#include "q7-base/threads.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/remote.hpp"
#include "q7-world/big_endian.hpp"
#include "q7-world/decimal.hpp"
#include "q7-world/ping_replies.hpp"
#include "q7-world/servers.hpp"

#include <fmt/core.h>

namespace q7::world {
namespace {

constexpr std::size_t max_targets = 256;
constexpr std::size_t pings_at_once = 16;
constexpr std::uint16_t java_port = 25565;
constexpr std::uint16_t bedrock_port = 19132;

// A varint byte carries seven bits of the number, the lowest first; its eighth bit, 0x80, says
// that another byte follows.
constexpr unsigned varint_bits = 7;
constexpr unsigned varint_more = 1U << varint_bits;

// 300 becomes AC 02: the low seven bits with 0x80 set, then 300 >> 7 = 2. Zero skips the loop and
// still gives its one byte.
std::string varint(std::uint32_t value)
{
    std::string bytes;
    for (; value >= varint_more; value >>= varint_bits) {
        bytes += static_cast<char>(value | varint_more);
    }
    return bytes + static_cast<char>(value);
}

// The length counts the bytes behind it, not its own.
std::string with_length(const std::string& bytes)
{
    return varint(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

Result<std::uint32_t> read_varint(os::Stream& stream, const os::Wait& wait)
{
    std::uint32_t value = 0;
    // The shifts are 0, 7, 14, 21 and 28, so five bytes at most are read. Of the fifth only the
    // low four bits fit into the result; if it announces yet another byte, the number is refused.
    for (unsigned shift = 0; shift < std::numeric_limits<std::uint32_t>::digits; shift += varint_bits) {
        const auto byte = from_big_endian<std::uint8_t>(TRY(stream.read_exact(1, wait)));
        value |= (byte & ~varint_more) << shift;
        if ((byte & varint_more) == 0) {
            return value;
        }
    }
    return ErrorInfo(ErrorCode::parse, "varint quá dài");
}

Result<std::uint32_t> read_packet_id(os::Stream& stream, const os::Wait& wait)
{
    TRY(read_varint(stream, wait)); // The packet's length, which its content tells again.
    return read_varint(stream, wait);
}

Result<std::string> request_java_status(os::Stream& stream, const os::HostPort& peer, const os::Wait& wait)
{
    constexpr std::uint32_t handshake_id = 0;
    constexpr std::uint32_t status_id = 0;
    // As unsigned this is 0xFFFFFFFF, which `varint` writes in five bytes: FF FF FF FF 0F.
    constexpr auto any_protocol = static_cast<std::uint32_t>(-1);
    constexpr std::uint32_t status_state = 1;
    constexpr std::uint64_t max_status_bytes = 2 * MiB;

    const auto handshake = varint(handshake_id) + varint(any_protocol) + with_length(peer.host) +
                           to_big_endian(peer.port) + varint(status_state);
    // Both packets go out in one write, as no reply is awaited between them.
    TRY(stream.write(with_length(handshake) + with_length(varint(status_id)), wait));
    if (const auto id = TRY(read_packet_id(stream, wait)); id != status_id) {
        return ErrorInfo(ErrorCode::parse, fmt::format("gói trạng thái lạ id={}", static_cast<std::int32_t>(id)));
    }
    const auto size = TRY(read_varint(stream, wait));
    // Tested before the read, since the size is the server's claim and could be close to 4 GiB.
    if (size > max_status_bytes) {
        return ErrorInfo(ErrorCode::parse, "JSON trạng thái quá lớn");
    }
    return stream.read_exact(size, wait);
}

Result<Duration> java_round_trip(os::Stream& stream, os::Wait wait)
{
    constexpr std::uint32_t ping_id = 1;
    constexpr std::int64_t ping_payload = 39500;
    constexpr Duration pong_wait = 1500ms;

    const auto payload = to_big_endian(ping_payload);
    const auto sent = Clock::now();
    // `wait` is a copy, so the caller's deadline stays as it was. The minimum can only bring the
    // deadline forward: with 400 ms left of the timeout, the pong gets 400 ms and not 1500.
    wait.deadline = std::min(wait.deadline, sent + pong_wait);
    TRY(stream.write(with_length(varint(ping_id) + payload), wait));
    // The payload is read only after the right id, and has to come back byte for byte.
    if (TRY(read_packet_id(stream, wait)) != ping_id || TRY(stream.read_exact(payload.size(), wait)) != payload) {
        return ErrorInfo(ErrorCode::parse, "not the pong");
    }
    return elapsed_since(sent);
}

Result<void> java_status_ping(const os::HostPort& peer, const os::Wait& wait, PingStatus& status)
{
    const auto started = Clock::now();
    auto stream = TRY(os::connect_tcp(peer, wait));
    const auto connect_time = elapsed_since(started);
    // A status that cannot be had or parsed fails the exchange here, before any latency is set. A
    // ping that fails afterwards does not: the time that the connection took stands in for it.
    TRY(read_java_status(TRY(request_java_status(stream, peer, wait)), status));
    // Some servers never answer the ping packet.
    status.latency_ms = java_round_trip(stream, wait).value_or(connect_time).count();
    return {};
}

Result<void> bedrock_ping(const os::HostPort& peer, const os::Wait& wait, PingStatus& status)
{
    constexpr char ping_id = 0x01;
    constexpr std::uint64_t client_time = 0;
    constexpr std::uint64_t client_guid = 0x51374D43;
    constexpr std::size_t max_pong_bytes = 2 * KiB;

    auto socket = TRY(os::DatagramSocket::connect(peer, wait));
    const auto sent = Clock::now();
    // 33 bytes: the id, eight for the time, sixteen of magic and eight for the GUID.
    TRY(socket.send(ping_id + to_big_endian(client_time) + std::string(raknet_magic) + to_big_endian(client_guid),
                    wait));
    const auto pong = TRY(socket.receive(max_pong_bytes, wait));
    // Taken before the pong is parsed, so that only the network counts.
    status.latency_ms = elapsed_since(sent).count();
    return read_bedrock_pong(pong, status);
}

os::HostPort peer_of(std::string_view address, ServerEdition edition, const std::stop_token& stop)
{
    const auto [host, port] = parse_host_port(address);
    os::HostPort as_typed{host, port.value_or(edition == ServerEdition::java ? java_port : bedrock_port)};
    // The SRV look-up is for a bare Java host name. "play.example.com" is looked up as
    // "_minecraft._tcp.play.example.com" and, without an answer, is asked on port 25565;
    // "play.example.com:25566" is taken as typed.
    if (edition == ServerEdition::bedrock || port || os::is_ip_address(host) ||
        text::equals_ignore_case(host, "localhost")) {
        return as_typed;
    }
    return os::lookup_srv("_minecraft._tcp." + host, stop).value_or(as_typed);
}

PingStatus ping_address(const PingTarget& target, const PingOptions& options)
{
    const auto& [address, edition] = target;
    const auto peer = peer_of(address, edition, options.stop);
    PingStatus status{.address = address, .resolved = fmt::format("{}:{}", peer.host, peer.port)};
    // Both functions need the same signature, as one pointer stands for either.
    const auto exchange = edition == ServerEdition::java ? java_status_ping : bedrock_ping;
    // The time limit starts here, after the look-up in `peer_of`. Whatever the exchange wrote into
    // `status` before it failed stays there.
    const auto done = exchange(peer, os::Wait::at_most(options.timeout, options.stop), status);
    status.ok = done.has_value();
    if (os::failed_with(done, std::errc::timed_out)) {
        // Seconds as a double, so that a timeout of 1500 ms reads as 1.5 and not as 1.
        status.error = fmt::format("timed out after {} s", std::chrono::duration<double>(options.timeout).count());
    } else if (!done) {
        status.error = done.error().message;
    }
    return status;
}

} // namespace

Result<std::vector<PingStatus>> ping_servers(std::span<const PingTarget> targets, const PingOptions& options)
{
    if (targets.size() > max_targets) {
        return ErrorInfo(ErrorCode::other, "too many servers");
    }
    // A loop of its own, so that the last address is checked before the first server is asked.
    for (const auto& [address, edition] : targets) {
        TRY(check_server_address(address));
    }
    // Sized beforehand: each task writes only the slot of its own index, so the tasks need no lock
    // and the order of the targets is kept.
    std::vector<PingStatus> answers(targets.size());
    parallel_for(targets.size(), pings_at_once,
                 [&](std::size_t index) { answers[index] = ping_address(targets[index], options); });
    return answers;
}

ServerAddress parse_host_port(std::string_view address)
{
    address = text::trim(address);
    // "[::1]:7" splits into "[::1" and ":7", which gives host "::1" and port 7. "[::1]" leaves
    // nothing behind the bracket, hence no port.
    if (const auto halves = text::split_once(address, "]"); halves && address.starts_with('[')) {
        return {std::string(halves->first.substr(1)),
                text::strip_prefix(halves->second, ":").and_then(parse_decimal<std::uint16_t>)};
    }
    // Exactly one colon parts host and port. "::1" falls into three pieces and is kept whole as a
    // host; "a:99999" does not fit 16 bits and gives "a" without a port.
    if (const auto pieces = text::split(address, ":"); pieces.size() == 2) {
        return {std::string(pieces[0]), parse_decimal<std::uint16_t>(pieces[1])};
    }
    return {std::string(address), std::nullopt};
}

} // namespace q7::world
