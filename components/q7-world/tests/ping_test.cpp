/*
 * Tests address splitting, the checks before a ping and the readers of both kinds of reply. The
 * Java tests go through `ping_servers` to a real listener on the loopback, which sends prepared
 * bytes; the Bedrock test hands a datagram straight to its reader.
 */
#include "q7-base/threads.hpp"
#include "q7-os/tcp.hpp"
#include "q7-world/ping_replies.hpp"
#include "tests/support/expect.hpp"

namespace q7::world {
namespace {

using namespace std::string_literals;
using test::must;

/// Pings a Java server that answers with `reply` and hangs up.
PingStatus ping_with_reply(const std::string& reply)
{
    // Open before the thread starts, so the port is known and takes connections. It is declared
    // before the thread, which uses it by reference, and is thus destroyed after it.
    auto listener = must(os::TcpListener::on_loopback());
    const auto server = spawn_thread("server", [&](const std::stop_token& stop) {
        auto client = must(listener.accept({.stop = stop}));
        // Reads once before it replies. The client closes at the end of the thread's function, so
        // the later ping packet gets no pong.
        must(client.read_some({.stop = stop}));
        must(client.write(reply, {.stop = stop}));
    });
    // An IP address with a port, for which no SRV record is looked up.
    const PingTarget target{"127.0.0.1:" + std::to_string(listener.port()), ServerEdition::java};
    // The long timeout keeps a slow machine from turning the expected error into a timeout.
    return must(ping_servers({&target, 1}, {.timeout = 1min})).front();
}

TEST(Ping, SplitsHostAndPort)
{
    // "+25" is accepted as a number; 99999 is above 65,535 and leaves the host without a port.
    const std::pair<const char*, ServerAddress> cases[] = {
        {"a.example", {"a.example"}}, {"a:+25", {"a", 25}},    {"a:x", {"a"}},
        {"a:99999", {"a"}},           {"[::1]:7", {"::1", 7}}, {"::1", {"::1"}},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(parse_host_port(typed), expected) << typed;
    }
}

TEST(Ping, RefusesTheWholeListForOneBadAddress)
{
    for (const auto& address : {""s, " a"s, "a\u00a0b"s, "a/b"s, std::string(256, 'a')}) {
        const PingTarget target{address, ServerEdition::java};
        EXPECT_FAILS(ping_servers({&target, 1}), ErrorCode::other, "reason=badAddress");
    }
    // These 257 addresses are empty and would be refused too, so the message shows that the count
    // is tested first.
    EXPECT_FAILS(ping_servers(std::vector<PingTarget>(257)), ErrorCode::other, "too many servers");
}

TEST(Ping, AJavaServerNeedNotAnswerThePingPacket)
{
    const auto json =
        R"({"description":{"text":"§aHello ","extra":[{"text":"  World"},"!"]},"players":{"online":5.0,"max":9}})"s;
    // The 0x7f is not the packet's true length, which the client reads and drops. The size of the
    // JSON goes into a single byte, so it has to stay below 128.
    const auto status = ping_with_reply("\x7f\0"s + static_cast<char>(json.size()) + json);
    EXPECT_TRUE(status.ok && status.latency_ms);
    EXPECT_EQ(status.motd, "Hello World!");
    // Sent as 5.0, which is not taken for an integer.
    EXPECT_EQ(status.online, std::nullopt);
    EXPECT_EQ(status.max, 9);

    // The fifth byte still announces another, so the sixth is never looked at.
    EXPECT_EQ(ping_with_reply("\xff\xff\xff\xff\xff\xff").error, "varint quá dài");
    EXPECT_EQ(ping_with_reply("\x01\x07").error, "gói trạng thái lạ id=7");
    // The size is 1 + (1 << 21), one byte more than 2 MiB. It is refused though no JSON follows.
    EXPECT_EQ(ping_with_reply("\x01\0\x81\x80\x80\x01"s).error, "JSON trạng thái quá lớn");
}

TEST(Ping, ReadsABedrockPongAsFarAsItGoes)
{
    // The length says 65,535, far more than follows, so the reader has to stop at the end of the
    // datagram.
    const auto head = "\x1c"s + std::string(16, '\0') + std::string(raknet_magic) + "\xff\xff";
    PingStatus status;
    ASSERT_OK(read_bedrock_pong(head + "MCPE;My  §lServer;712;1.21.2;x", status));
    EXPECT_EQ(status.motd, "My Server");
    EXPECT_EQ(status.protocol, 712);
    EXPECT_EQ(status.version, "1.21.2");
    // "x" is no number, and the field after it is missing.
    EXPECT_FALSE(status.online || status.max);
    // 30 bytes end within the magic; the fixed part alone needs 35.
    EXPECT_FAILS(read_bedrock_pong(head.substr(0, 30), status), ErrorCode::parse, "unconnected pong");
}

} // namespace
} // namespace q7::world
