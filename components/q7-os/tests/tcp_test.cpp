/*
 * Connects a client and a server over the loopback interface and checks line and byte reads, time
 * limits, stops and closing. Bytes that arrive before a read fails have to stay available for the
 * next one, so the reads in the first test depend on their order.
 */
#include "q7-os/failure.hpp"
#include "q7-os/tcp.hpp"
#include "tests/support/expect.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace q7::os {
namespace {

TEST(Tcp, CarriesLinesAndBytesAndLosesNothingToATimeOut)
{
    auto listener = TcpListener::on_loopback().value();
    auto client = connect_loopback(listener.port(), {}).value();
    auto server = listener.accept({}).value();
    EXPECT_EQ(peer_address(server), "127.0.0.1");

    ASSERT_OK(client.write("GET /", {}));
    // Half a line has arrived. The time-out must keep it, as the full line is expected below.
    EXPECT_TRUE(failed_with(server.read_line(Wait::at_most(20ms)), std::errc::timed_out));
    ASSERT_OK(client.write(" HTTP/1.1\r\nbody0123456789\nend", {}));
    client.finish_writing();

    EXPECT_EQ(server.read_line({}).value(), "GET / HTTP/1.1");
    EXPECT_EQ(server.read_exact(4, {}), "body");
    // The limit cuts the line "0123456789" after 6 bytes; the next read goes on with "6789".
    EXPECT_EQ(server.read_line({}, 6).value(), "012345");
    EXPECT_EQ(server.read_line({}, 6).value(), "6789");
    // Only the 3 bytes of "end" are left. The failed read must not use them up.
    EXPECT_FALSE(server.read_exact(4, {}));
    EXPECT_EQ(server.read_line({}).value(), "end");
    EXPECT_EQ(server.read_line({}).value(), std::nullopt);
}

TEST(Tcp, AStopEndsAnAcceptAndThePortClosesWithTheListener)
{
    std::uint16_t port = 0;
    {
        auto listener = TcpListener::on_loopback().value();
        port = listener.port();
        EXPECT_TRUE(failed_with(TcpListener::on_loopback(port), std::errc::address_in_use));
        // Destroyed before `listener`, as it is declared later: the stop ends the accept and the
        // thread is joined before the port closes.
        const std::jthread accepting([&](const std::stop_token& stop) {
            EXPECT_TRUE(failed_with(listener.accept({.stop = stop}), std::errc::operation_canceled));
        });
    }
    EXPECT_TRUE(failed_with(connect_loopback(port, {}), std::errc::connection_refused));
}

TEST(Tcp, OnlyThisMachinesAddressesAreLoopback)
{
    for (const auto* address : {"127.0.0.1", "127.200.3.4", "::1"}) {
        EXPECT_TRUE(is_loopback_address(address)) << address;
    }
    // The IPv4 address mapped into IPv6 is refused too, though it holds 127.0.0.1.
    for (const auto* address :
         {"128.0.0.1", "10.0.0.127", "192.168.1.1", "::2", "::ffff:127.0.0.1", "fe80::1", "", "x"}) {
        EXPECT_FALSE(is_loopback_address(address)) << address;
    }
}

} // namespace
} // namespace q7::os
