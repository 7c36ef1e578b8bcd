/*
 * Gives the network tests a local server, a temporary directory and a client, new for each test.
 */
#pragma once

#include "q7-net/http_client.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

namespace q7::net {

using test::HttpReply;
using test::HttpRequest;
using test::HttpServer;
using test::must;
using enum HttpReply::Delivery;

struct NetTest : testing::Test {
    /// The paths that the server was asked for, in order.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) {
            paths.push_back(request.path);
        }
        return paths;
    }

    HttpServer server;
    test::TempDir dir;
    // Retries stay on, but wait about a millisecond at first, so tests that use them all remain
    // quick.
    HttpClient http{{.base_delay = 1ms}};
};

} // namespace q7::net
