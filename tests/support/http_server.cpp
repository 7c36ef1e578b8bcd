/*
 * Runs a scriptable HTTP server on loopback, built on httplib, that remembers what it was asked. A
 * listener thread accepts connections and gives each a thread, which records a request, picks the
 * newest matching route and sends the handler's reply, on purpose slowly or partly if so asked.
 * One mutex guards routes, requests and open sockets, and one condition variable announces both
 * new requests and the end. Shutdown sets the end flag first, so that held-up replies wake and the
 * threads can be joined.
 */
#include "tests/support/http_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ranges>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace q7::test {
namespace {

using namespace std::chrono_literals;

// Bounds socket reads and writes, held-up replies and waits for requests, so a stuck test ends by
// itself.
constexpr auto patience = 60s;
constexpr std::size_t slow_pieces = 10;

bool matches(std::string_view route, const HttpRequest& request)
{
    if (const auto blank = route.find(' '); !route.starts_with('/') && blank != std::string_view::npos) {
        if (route.substr(0, blank) != request.method) {
            return false;
        }
        route.remove_prefix(blank + 1);
    }
    return route.ends_with('*') ? request.path.starts_with(route.substr(0, route.size() - 1)) : request.path == route;
}

HttpRequest to_request(const httplib::Request& received)
{
    HttpRequest request{.method = received.method,
                        .target = received.target,
                        .path = received.path,
                        .query = {received.params.begin(), received.params.end()},
                        .headers = {},
                        .body = received.body,
                        .form = {},
                        .client_port = received.remote_port};
    for (const auto& [name, part] : received.files) {
        request.form.emplace(part.filename.empty() ? name : part.filename, part.content);
    }
    for (auto [name, value] : received.headers) {
        // HTTP header names ignore case, so lookups need one spelling; a header sent twice keeps
        // one value.
        std::string lower = name;
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
        request.headers[lower] = std::move(value);
    }
    return request;
}

HttpReply static_file_reply(const std::string& body, const HttpRequest& request)
{
    httplib::Ranges ranges;
    if (!httplib::detail::parse_range_header(request.header("range"), ranges)) {
        return {.body = body};
    }
    const auto first = static_cast<std::size_t>(ranges[0].first);
    // An open end such as "bytes=3-" is parsed as -1, which becomes a huge unsigned number and is
    // cut to the last byte. For 10 bytes that gives "3-9/10" and 7 bytes. Only the first range is
    // answered.
    const auto last = std::min(static_cast<std::size_t>(ranges[0].second), body.size() - 1);
    const auto range = std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(body.size());
    return {
        .status = 206, .body = body.substr(first, last - first + 1), .headers = {{"Content-Range", "bytes " + range}}};
}

/// A pool would leave connections waiting behind idle ones that a client keeps for reuse.
class ThreadPerConnection final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> work) override { threads_.emplace_back(std::move(work)); }
    // Destroying the threads joins them, so this returns once each connection has ended.
    void shutdown() override { threads_.clear(); }

private:
    std::vector<std::jthread> threads_;
};

} // namespace

class HttpServer::Engine final : public httplib::Server {
public:
    Engine()
    {
        new_task_queue = [] { return new ThreadPerConnection; };
        set_tcp_nodelay(true);
        // Replaces the library's default options, which turn on address or port reuse, so that the
        // port belongs to this server alone.
        set_socket_options([](socket_t) {});
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);

        port_ = bind_to_any_port("127.0.0.1");
        // Sets the backlog to the system's limit, leaving room for many clients that connect at
        // the same moment.
        if (port_ < 0 || ::listen(svr_sock_, SOMAXCONN) != 0) {
            throw std::runtime_error("the test server can't listen");
        }
        listener_ = std::jthread([this] { listen_after_bind(); });
        // The library ignores stop() until it is running, so a server destroyed right away would
        // otherwise wait forever for its listener.
        while (!is_running()) {
            std::this_thread::yield();
        }
    }

    ~Engine() override
    {
        {
            // Under the lock, a connection thread either has its socket in the set, to be shut
            // down here, or sees the flag and closes it unserved.
            const std::scoped_lock lock(mutex_);
            ending_ = true;
            for (const auto socket : sockets_) {
                ::shutdown(socket, SHUT_RDWR);
            }
        }
        changed_.notify_all();
        stop();
        // The listener shuts down the task queue as it ends, so this waits for the connection
        // threads too, and none can touch the members afterwards.
        listener_.join();
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

private:
    friend HttpServer;

    /// Keeps a connection for as long as the client likes, yet lets the destructor end it at once.
    bool process_and_close_socket(socket_t socket) override
    {
        std::unique_lock lock(mutex_);
        if (!ending_) {
            sockets_.insert(socket);
            // Serving must not hold the lock, which record() and wait_for_end() take on this same
            // thread.
            lock.unlock();
            httplib::detail::process_client_socket(socket, patience.count(), 0, patience.count(), 0, [&](auto& stream) {
                for (bool closed = false; !closed && process_request(stream, false, closed, nullptr);) {
                }
                return true;
            });
            lock.lock();
            // Removed before the close, since the system may give the number to another socket,
            // which the destructor would then shut down.
            sockets_.erase(socket);
        }
        return ::close(socket) == 0;
    }

    void answer(const httplib::Request& received, httplib::Response& response)
    {
        // The library would cut any reply to the ranges asked for; here the handler decides.
        const_cast<httplib::Request&>(received).ranges.clear(); // NOLINT(cppcoreguidelines-pro-type-const-cast)

        const auto request = to_request(received);
        // The handler comes back as a copy and runs without the lock, so it may itself add routes
        // or count requests, and a slow one holds up no other connection.
        const auto handler = record(request);
        auto reply = handler ? handler(request) : HttpReply{.status = 404};
        if (reply.delivery == HttpReply::Delivery::silent) {
            wait_for_end(patience);
        }

        response.status = reply.status;
        response.headers = {reply.headers.begin(), reply.headers.end()};
        if (reply.delivery == HttpReply::Delivery::whole) {
            response.body = std::move(reply.body);
            return;
        }
        // The library calls the provider after this method has returned, hence the copy of the
        // reply. The full size is announced up front, so a client can tell that a cut body is
        // short.
        response.set_content_provider(reply.body.size(), "application/octet-stream",
                                      [this, reply](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          return send_piece(reply, offset, sink);
                                      });
    }

    bool send_piece(const HttpReply& reply, std::size_t offset, httplib::DataSink& sink)
    {
        if (reply.delivery == HttpReply::Delivery::slow) {
            // The extra byte keeps short bodies moving and the pieces at ten or fewer: 95 bytes go
            // out as nine pieces of 10 and one of 5, while 4 bytes go one at a time.
            const auto piece = std::string_view(reply.body).substr(offset, (reply.body.size() / slow_pieces) + 1);
            wait_for_end(reply.pause);
            return sink.write(piece.data(), piece.size());
        }
        sink.write(reply.body.data(), reply.body.size() / 2);
        if (reply.delivery == HttpReply::Delivery::stalled) {
            wait_for_end(patience);
        }
        // False tells the library that the body failed, so it gives up the connection instead of
        // asking for the rest.
        return false;
    }

    HttpServer::Handler record(const HttpRequest& request)
    {
        const std::scoped_lock lock(mutex_);
        // Recorded before the handler runs, so a test can wait for a request whose reply is still
        // held back.
        requests_.push_back(request);
        changed_.notify_all();
        for (const auto& [route, handler] : routes_ | std::views::reverse) {
            if (matches(route, request)) {
                return handler;
            }
        }
        return {};
    }

    void wait_for_end(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        // New requests signal the same variable; the predicate sends those wake-ups back to sleep.
        changed_.wait_for(lock, limit, [this] { return ending_; });
    }

    // The caller must hold the mutex, which can't be locked twice by one thread.
    [[nodiscard]] std::size_t count_locked(std::string_view route) const
    {
        return static_cast<std::size_t>(
            std::ranges::count_if(requests_, [&](const auto& request) { return matches(route, request); }));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, HttpServer::Handler>> routes_;
    std::vector<HttpRequest> requests_;
    std::set<socket_t> sockets_;
    bool ending_ = false;
    int port_ = 0;
    std::jthread listener_;
};

std::string HttpRequest::header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

HttpServer::HttpServer() : engine_(std::make_unique<Engine>()) {}

HttpServer::~HttpServer() = default;

std::string HttpServer::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(engine_->port_) + std::string(path);
}

std::string HttpServer::refused_url(std::string_view path)
{
    // Relies on nothing listening on port 1 of the machine.
    return "http://127.0.0.1:1" + std::string(path);
}

void HttpServer::on(std::string route, Handler handler)
{
    const std::scoped_lock lock(engine_->mutex_);
    engine_->routes_.emplace_back(std::move(route), std::move(handler));
}

void HttpServer::reply(std::string route, HttpReply reply)
{
    reply_in_turn(std::move(route), {std::move(reply)});
}

void HttpServer::reply_in_turn(std::string route, std::vector<HttpReply> replies)
{
    // Handlers are copied for each request, so the list and the counter are shared; a counter held
    // by value would start again at the first reply.
    on(std::move(route), [replies = std::make_shared<const std::vector<HttpReply>>(std::move(replies)),
                          next = std::make_shared<std::atomic<std::size_t>>()](const HttpRequest&) {
        // Atomic because connections run in parallel. With two replies the indexes go 0, 1, 1 and
        // so on; the list must hold at least one.
        return (*replies)[std::min((*next)++, replies->size() - 1)];
    });
}

void HttpServer::serve(std::string route, std::string body)
{
    on(std::move(route), [body = std::make_shared<const std::string>(std::move(body))](const HttpRequest& request) {
        return static_file_reply(*body, request);
    });
}

std::vector<HttpRequest> HttpServer::requests(std::string_view route) const
{
    const std::scoped_lock lock(engine_->mutex_);
    // Works on a copy, so the caller's list stays as it is while more requests arrive.
    auto found = engine_->requests_;
    std::erase_if(found, [&](const auto& request) { return !matches(route, request); });
    return found;
}

std::size_t HttpServer::count(std::string_view route) const
{
    const std::scoped_lock lock(engine_->mutex_);
    return engine_->count_locked(route);
}

void HttpServer::forget_requests()
{
    const std::scoped_lock lock(engine_->mutex_);
    // Routes stay, and so does the place in a reply_in_turn() list; just the counts start again
    // from zero.
    engine_->requests_.clear();
}

bool HttpServer::wait_for_requests(std::size_t count, std::string_view route) const
{
    std::unique_lock lock(engine_->mutex_);
    // Counts requests already recorded too, so it makes no difference whether they came before the
    // call.
    return engine_->changed_.wait_for(lock, patience, [&] { return engine_->count_locked(route) >= count; });
}

} // namespace q7::test
