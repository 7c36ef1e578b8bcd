#include "app/toolsave/tool_download.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/product.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/http_server.hpp"

#include <fmt/format.h>

namespace q7::app {
namespace {

TEST(ToolOrigins, AreTheMakersSiteOrOneLabelBelowIt)
{
    const std::string domain(endpoints::maker_domain());
    const struct {
        std::string origin;
        bool trusted;
    } cases[] = {
        {"https://" + domain, true},
        {"https://tools." + domain, true},
        {"https://" + std::string(40, 'a') + "." + domain, true},
        {"http://tools." + domain, false},
        {"https://tools." + domain + "/", false},
        {"https://tools." + domain + ":443", false},
        {"https://a.tools." + domain, false},
        {"https://-tools." + domain, false},
        {"https://Tools." + domain, false},
        {"https://" + std::string(41, 'a') + "." + domain, false},
        {"https://evil" + domain, false},
    };
    for (const auto& [origin, trusted] : cases) {
        EXPECT_EQ(is_korvane_origin(origin), trusted) << origin;
    }
}

TEST(DownloadSizes, ComeFromTheHeadOrFromOneByte)
{
    test::HttpServer server;
    std::string agent;
    server.on("HEAD /head", [&](const test::HttpRequest& request) {
        agent = request.header("user-agent");
        return test::HttpReply{.headers = {{"Content-Length", "12345"}}};
    });
    server.on("HEAD /ranged", [](const test::HttpRequest&) { return test::HttpReply{.status = 405}; });
    server.on("GET /ranged", [](const test::HttpRequest& request) {
        return test::HttpReply{.status = 206,
                               .body = "x",
                               .headers = {{"Content-Range", "bytes 0-0/" + std::string(request.header("x-total"))}}};
    });
    // A server that ignores the range sends the whole file: its length is read, and none of its body.
    server.on("HEAD /whole", [](const test::HttpRequest&) { return test::HttpReply{.status = 405}; });
    server.on("GET /whole", [](const test::HttpRequest&) {
        return test::HttpReply{.body = std::string(8 * 1024 * 1024, 'w'),
                               .delivery = test::HttpReply::Delivery::stalled};
    });

    const net::HttpClient http;
    EXPECT_EQ(probe_download_size(http, server.url("/head")), 12345U);
    EXPECT_TRUE(agent.starts_with(fmt::format("korvane-launcher/{} (", product_version()))) << agent;
    EXPECT_EQ(probe_download_size(http, server.url("/whole")), 8U * 1024 * 1024);
    EXPECT_EQ(probe_download_size(http, server.url("/gone")), std::nullopt);
}

} // namespace
} // namespace q7::app
