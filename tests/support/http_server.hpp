#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace q7::test {

struct HttpRequest {
    std::string method;
    std::string target;                           ///< Path and query, exactly as sent.
    std::string path;                             ///< Decoded, without the query.
    std::map<std::string, std::string> query;     ///< Decoded.
    std::map<std::string, std::string> headers;   ///< Names in lower case.
    std::string body;                             ///< Empty for a multipart form, which is in `form`.
    std::multimap<std::string, std::string> form; ///< The parts of a multipart form by name; files by file name.
    int client_port = 0;                          ///< Equal for requests that shared a connection.

    /// The header with this lower-case name, or "" when it was not sent.
    [[nodiscard]] std::string header(const std::string& name) const;
};

struct HttpReply {
    enum class Delivery {
        whole,
        slow,    ///< The body goes out in ten pieces, each after `pause`.
        cut,     ///< The connection is closed halfway through the body.
        stalled, ///< Half of the body goes out, then nothing until the server ends.
        silent,  ///< Nothing goes out until the server ends.
    };

    int status = 200;
    std::string body{};
    std::map<std::string, std::string> headers{};
    Delivery delivery = Delivery::whole;
    std::chrono::milliseconds pause{};
};

/// A real HTTP/1.1 server on a free loopback port, for as long as the object lives.
///
///     HttpServer server;
///     server.serve("/index.json", "{}");
///     server.reply("/gone", {.status = 404});
///     server.on("POST /mods/*", [](const HttpRequest& request) { return HttpReply{.body = request.body}; });
///
/// A route is a path without query, optionally after a method and a blank; a final "*" matches any rest. The route
/// set last wins, and a request that matches none gets 404. Handlers run on one thread per connection.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path = {}) const;

    /// A URL whose connections are refused.
    [[nodiscard]] static std::string refused_url(std::string_view path = {});

    void on(std::string route, Handler handler);
    void reply(std::string route, HttpReply reply);
    /// Gives the replies one after another, and the last one from then on.
    void reply_in_turn(std::string route, std::vector<HttpReply> replies);
    /// Serves `body` as a static file host does, byte ranges included.
    void serve(std::string route, std::string body);

    /// The requests received so far that match `route`, in order of arrival.
    [[nodiscard]] std::vector<HttpRequest> requests(std::string_view route = "*") const;
    [[nodiscard]] std::size_t count(std::string_view route = "*") const;
    void forget_requests();

    /// Waits until `count` requests matching `route` have arrived; false when they never do.
    [[nodiscard]] bool wait_for_requests(std::size_t count, std::string_view route = "*") const;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace q7::test
