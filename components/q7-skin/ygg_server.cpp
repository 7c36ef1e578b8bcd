#include "q7-skin/ygg_server.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/random.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/tcp.hpp"

#include <fmt/format.h>

#include <atomic>

namespace q7::skin {
namespace {

constexpr Duration connection_patience = 10s;
constexpr std::size_t token_bytes = 16;
/// After a failed accept, such as one for want of descriptors, which would fail again at once.
constexpr Duration accept_pause = 100ms;

/// The decoded path and query, as the log shows them.
std::string logged_target(const YggRequest& request)
{
    auto target = request.path;
    std::string_view separator = "?";
    for (const auto& [key, value] : request.query) {
        target.append(separator).append(key).append("=").append(value);
        separator = "&";
    }
    return target;
}

void serve(os::Stream connection, YggState& state, const std::stop_token& stop)
{
    const auto wait = os::Wait::at_most(connection_patience, stop);
    const auto request = read_ygg_request(connection, wait);
    if (!request) {
        if (wait.check()) {
            refuse_ygg_request(connection, wait);
        }
        return;
    }
    const auto response = route_ygg_request(*request, state);
    // Logged before the answer goes, so that whoever has the answer finds its line, a stop that follows it included.
    if (wait.check()) {
        state.log.request(request->method, logged_target(*request), response.status);
    }
    if (connection.write(ygg_response_bytes(response), wait)) {
        connection.finish_writing();
    }
}

/// A connection that was accepted. It ends by itself within its time, whether or not its server still listens.
struct Connection {
    std::shared_ptr<std::atomic_bool> done;
    std::jthread thread;
};

/// The connections of every server of this process. Those that have ended are joined when the next one comes; those
/// still open when the process ends are cut then.
Guarded<std::vector<Connection>>& open_connections()
{
    static Guarded<std::vector<Connection>> connections;
    return connections;
}

/// Serves `connection` on a thread of its own, unless `open` of this server's connections are still being served.
void keep_connection(os::Stream connection, std::shared_ptr<YggState> state,
                     const std::shared_ptr<std::atomic_size_t>& open)
{
    if (open->fetch_add(1) >= most_open_connections) {
        open->fetch_sub(1);
        return;
    }
    auto done = std::make_shared<std::atomic_bool>(false);
    auto connections = open_connections().lock();
    std::erase_if(*connections, [](const Connection& kept) { return kept.done->load(); });
    // Without a thread the connection is closed unanswered, as one beyond the bound is.
    auto thread = try_spawn_thread("q7-skin-connection", [state = std::move(state), connection = std::move(connection),
                                                          done, open](const std::stop_token& cut) mutable {
        const ScopeExit leave([&] {
            state.reset();
            open->fetch_sub(1);
            done->store(true);
        });
        serve(std::move(connection), *state, cut);
    });
    if (!thread) {
        open->fetch_sub(1);
        return;
    }
    connections->push_back({done, std::move(*thread)});
}

} // namespace

Result<std::unique_ptr<SkinServer>> SkinServer::start(ServedProfile profile, SigningKey key, fs::path log_file,
                                                      std::string launcher_version)
{
    auto listener = os::TcpListener::on_loopback();
    if (!listener) {
        return ErrorInfo(ErrorCode::io, "opening a port on 127.0.0.1: " + listener.error().message);
    }
    auto state = std::shared_ptr<YggState>(new YggState{
        .name = std::move(profile.name),
        .id = uuid_undashed(profile.uuid),
        .skin = std::move(profile.skin),
        .cape = std::move(profile.cape),
        .access_token = random_hex(token_bytes),
        .key = key,
        .public_key_pem = key.public_pem(),
        .public_key_der_b64 = to_base64(key.public_der()),
        .base_url = fmt::format("http://127.0.0.1:{}", listener->port()),
        .launcher_version = std::move(launcher_version),
        .log = SkinServerLog(std::move(log_file)),
    });
    state->log.note("listening " + state->base_url);
    std::unique_ptr<SkinServer> server(new SkinServer(state));
    auto accepting = try_spawn_thread("q7-skin-server",
                                      [state, listener = std::move(*listener)](const std::stop_token& stop) mutable {
                                          const auto open = std::make_shared<std::atomic_size_t>(0);
                                          while (!stop.stop_requested()) {
                                              auto connection = listener.accept({.stop = stop});
                                              if (!connection) {
                                                  sleep_for(stop, accept_pause);
                                                  continue;
                                              }
                                              // Only the game on this machine may ask; anyone else is hung up on before
                                              // a byte is read.
                                              const auto peer = os::peer_address(*connection);
                                              if (!peer || !os::is_loopback_address(*peer)) {
                                                  continue;
                                              }
                                              keep_connection(std::move(*connection), state, open);
                                          }
                                      });
    if (!accepting) {
        return ErrorInfo(ErrorCode::other, "starting the skin server: " + accepting.error().message);
    }
    server->accepting_ = std::move(*accepting);
    return server;
}

void SkinServer::stop()
{
    if (accepting_.joinable()) {
        accepting_.request_stop();
        accepting_.join();
        state_->log.note("stopped (port closed)");
    }
}

SkinServer::~SkinServer()
{
    if (accepting_.joinable()) {
        accepting_.request_stop();
        accepting_.join();
    }
}

} // namespace q7::skin
