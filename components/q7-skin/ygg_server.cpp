#include "q7-skin/ygg_server.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/random.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/file.hpp"
#include "q7-os/tcp.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>

namespace q7::skin {
namespace {

using json::Array;
using json::Object;
using json::Value;

constexpr std::size_t longest_head = 16384;
constexpr std::size_t longest_body = 65536;
/// What a refused request may still send, so that the answer arrives, before its connection is cut.
constexpr std::uint64_t most_drained_bytes = 1 * MiB;
constexpr Duration connection_patience = 10s;
constexpr Duration join_lasts = 30s;
constexpr std::size_t most_names_looked_up = 10;
constexpr std::size_t token_bytes = 16;
/// After a failed accept, such as one for want of descriptors, which would fail again at once.
constexpr Duration accept_pause = 100ms;

constexpr std::string_view profile_prefix = "/sessionserver/session/minecraft/profile/";
constexpr std::string_view texture_prefix = "/textures/";
constexpr std::string_view name_prefix = "/api/users/profiles/minecraft/";

YggResponse json_answer(int status, const Value& document)
{
    return {status, YggResponse::Kind::json, json::compact(document)};
}

YggResponse empty_answer(int status)
{
    return {status, YggResponse::Kind::empty, {}};
}

YggResponse error_answer(int status, std::string_view error, std::string_view message)
{
    return json_answer(status, Object{{"error", error}, {"errorMessage", message}});
}

YggResponse invalid_token()
{
    return error_answer(403, "ForbiddenOperationException", "Invalid token.");
}

const std::string* first_value(const YggRequest& request, std::string_view key)
{
    const auto found = std::ranges::find(request.query, key, &std::pair<std::string, std::string>::first);
    return found == request.query.end() ? nullptr : &found->second;
}

std::string_view text_member(const Value& body, std::string_view key)
{
    const auto* const member = body.is_object() ? body.find(key) : nullptr;
    return member != nullptr ? member->text().value_or("") : "";
}

Value id_and_name(const YggState& state)
{
    return Object{{"id", state.id}, {"name", state.name}};
}

Value attributes()
{
    const auto enabled = [](bool on) { return Value(Object{{"enabled", on}}); };
    return Object{
        {"banStatus", Object{{"bannedScopes", Object{}}}},
        {"privileges", Object{{"multiplayerRealms", enabled(false)},
                              {"multiplayerServer", enabled(true)},
                              {"onlineChat", enabled(true)},
                              {"optionalTelemetry", enabled(false)},
                              {"telemetry", enabled(false)}}},
        {"profanityFilterPreferences", Object{{"profanityFilterOn", false}}},
    };
}

YggResponse joined(const YggRequest& request, YggState& state)
{
    const auto body = json::parse_tree(request.body).value_or(Value());
    if (text_member(body, "accessToken") != state.access_token ||
        uuid_undashed(text_member(body, "selectedProfile")) != state.id) {
        return invalid_token();
    }
    *state.join.lock() = YggState::Join{std::string(text_member(body, "serverId")), Clock::now()};
    return empty_answer(204);
}

YggResponse has_joined(const YggRequest& request, YggState& state)
{
    const auto* const username = first_value(request, "username");
    if (username == nullptr || !text::equals_ignore_case(*username, state.name)) {
        return empty_answer(204);
    }
    const auto* const server = first_value(request, "serverId");
    const auto join = state.join.copy();
    const bool recent =
        join && join->server_id == (server != nullptr ? *server : "") && Clock::now() - join->at <= join_lasts;
    return recent ? json_answer(200, state.profile(true)) : empty_answer(204);
}

YggResponse looked_up(const YggRequest& request, const YggState& state)
{
    const auto body = json::parse_tree(request.body).value_or(Value());
    Array found;
    const auto names = body.is_array() ? body.items() : std::span<const Value>();
    for (const auto& name : names.first(std::min(names.size(), most_names_looked_up))) {
        if (text::equals_ignore_case(name.text().value_or(""), state.name) && name.text()) {
            found.emplace_back(id_and_name(state));
        }
    }
    return json_answer(200, found);
}

YggResponse texture(std::string_view hash, const YggState& state)
{
    for (const auto* const served : {&state.skin, &state.cape}) {
        if (*served && (*served)->hash == hash) {
            return {200, YggResponse::Kind::png, (*served)->png};
        }
    }
    return empty_answer(404);
}

YggResponse get(const YggRequest& request, std::string_view path, YggState& state)
{
    if (path.empty()) {
        return json_answer(200, state.metadata());
    }
    if (const auto uuid = text::strip_prefix(path, profile_prefix); uuid && !uuid->empty()) {
        if (uuid_undashed(*uuid) != state.id) {
            return empty_answer(204);
        }
        const auto* const unsigned_value = first_value(request, "unsigned");
        return json_answer(200, state.profile(unsigned_value != nullptr && *unsigned_value == "false"));
    }
    if (const auto hash = text::strip_prefix(path, texture_prefix)) {
        return texture(*hash, state);
    }
    if (const auto name = text::strip_prefix(path, name_prefix)) {
        return text::equals_ignore_case(*name, state.name) ? json_answer(200, id_and_name(state)) : empty_answer(204);
    }
    if (path == "/minecraftservices/publickeys") {
        const Array keys{Object{{"publicKey", state.public_key_der_b64}}};
        return json_answer(200, Object{{"playerCertificateKeys", keys}, {"profilePropertyKeys", keys}});
    }
    if (path == "/minecraftservices/player/attributes") {
        return json_answer(200, attributes());
    }
    if (path == "/minecraftservices/privacy/blocklist") {
        return json_answer(200, Object{{"blockedProfiles", Array{}}});
    }
    if (path == "/minecraftservices/minecraft/profile") {
        return json_answer(200, Object{{"capes", Array{}}, {"id", state.id}, {"name", state.name}, {"skins", Array{}}});
    }
    if (path == "/sessionserver/session/minecraft/hasJoined") {
        return has_joined(request, state);
    }
    return error_answer(404, "Not Found", "Not Found");
}

YggResponse post(const YggRequest& request, std::string_view path, YggState& state)
{
    if (path == "/authserver/authenticate" || path == "/authserver/refresh" || path == "/authserver/signout") {
        return error_answer(403, "ForbiddenOperationException", "Login is handled by the launcher.");
    }
    if (path == "/authserver/validate") {
        const auto body = json::parse_tree(request.body).value_or(Value());
        const auto* const token = body.is_object() ? body.find("accessToken") : nullptr;
        return token != nullptr && token->text() == state.access_token ? empty_answer(204) : invalid_token();
    }
    if (path == "/authserver/invalidate") {
        return empty_answer(204);
    }
    if (path == "/api/profiles/minecraft") {
        return looked_up(request, state);
    }
    if (path == "/sessionserver/session/minecraft/join") {
        return joined(request, state);
    }
    return error_answer(404, "Not Found", "Not Found");
}

std::string_view reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Status";
    }
}

std::string response_bytes(const YggResponse& response)
{
    using enum YggResponse::Kind;
    const auto type = response.kind == json  ? "application/json; charset=utf-8"
                      : response.kind == png ? "image/png"
                                             : "text/plain";
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n"
                       "Cache-Control: no-store\r\n\r\n{}",
                       response.status, reason_phrase(response.status), type, response.body.size(), response.body);
}

std::optional<std::uint64_t> content_length(std::string_view value)
{
    value = text::trim(value);
    if (value.starts_with('+')) {
        value.remove_prefix(1);
    }
    if (value.empty() || !text::is_digits(value)) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    return error == std::errc() && end == value.data() + value.size() ? std::optional(length) : std::nullopt;
}

/// Each control character as its bytes in percent form, so that a request cannot write a line of its own.
std::string without_controls(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        const auto rest = text;
        const auto c = text::pop_char(text);
        const auto bytes = rest.substr(0, rest.size() - text.size());
        if (!text::is_control(c)) {
            shown += bytes;
            continue;
        }
        for (const auto byte : bytes) {
            shown += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
        }
    }
    return shown;
}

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

std::optional<YggRequest> read_request(os::Stream& connection, const os::Wait& wait)
{
    std::string bytes;
    std::size_t head_end = std::string::npos;
    while ((head_end = bytes.find("\r\n\r\n")) == std::string::npos) {
        if (bytes.size() > longest_head) {
            return std::nullopt;
        }
        auto piece = connection.read_some(wait);
        if (!piece || piece->empty()) {
            return std::nullopt;
        }
        bytes += *piece;
    }
    const auto head = parse_ygg_head(std::string_view(bytes).substr(0, head_end));
    if (!head || head->length > longest_body) {
        return std::nullopt;
    }
    auto body = bytes.substr(head_end + 4);
    while (body.size() < head->length) {
        auto piece = connection.read_some(wait);
        if (!piece) {
            return std::nullopt;
        }
        if (piece->empty()) {
            break;
        }
        body += *piece;
    }
    body.resize(std::min<std::size_t>(body.size(), head->length));
    return ygg_request_of(*head, std::move(body));
}

/// Answers 400. Closing a connection with input unread resets it, and the answer may be lost on the way: what the
/// peer still sends is read until it has heard and closes too.
void refuse(os::Stream& connection, const os::Wait& wait)
{
    if (!connection.write(response_bytes(empty_answer(400)), wait)) {
        return;
    }
    connection.finish_writing();
    for (std::uint64_t drained = 0; drained < most_drained_bytes;) {
        const auto piece = connection.read_some(wait);
        if (!piece || piece->empty()) {
            return;
        }
        drained += piece->size();
    }
}

void serve(os::Stream connection, YggState& state, const std::stop_token& stop)
{
    const auto wait = os::Wait::at_most(connection_patience, stop);
    const auto request = read_request(connection, wait);
    if (!request) {
        if (wait.check()) {
            refuse(connection, wait);
        }
        return;
    }
    const auto response = route_ygg_request(*request, state);
    if (connection.write(response_bytes(response), wait)) {
        connection.finish_writing();
    }
    if (wait.check()) {
        state.log.request(request->method, logged_target(*request), response.status);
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

json::Value YggState::metadata() const
{
    return Object{
        {"meta", Object{{"feature.no_mojang_namespace", true},
                        {"feature.non_email_login", true},
                        {"implementationName", "q7-skin local"},
                        {"implementationVersion", launcher_version},
                        {"serverName", "Korvane Launcher (local skins)"}}},
        {"signaturePublickey", public_key_pem},
        {"skinDomains", Array{"127.0.0.1"}},
    };
}

json::Value YggState::profile(bool signed_form) const
{
    Object textures;
    if (skin) {
        Object served{{"url", base_url + std::string(texture_prefix) + skin->hash}};
        if (skin->slim) {
            served.emplace_back("metadata", Object{{"model", "slim"}});
        }
        textures.emplace_back("SKIN", std::move(served));
    }
    if (cape) {
        textures.emplace_back("CAPE", Object{{"url", base_url + std::string(texture_prefix) + cape->hash}});
    }
    Object payload{
        {"timestamp", unix_millis(now())}, {"profileId", id}, {"profileName", name}, {"textures", std::move(textures)}};
    if (signed_form) {
        payload.emplace_back("signatureRequired", true);
    }
    const auto value = to_base64(json::compact(Value(std::move(payload))));
    Object property{{"name", "textures"}, {"value", Value(value)}};
    if (signed_form) {
        property.emplace_back("signature", to_base64(key.sign_sha1(value)));
    }
    return Object{{"id", id}, {"name", name}, {"properties", Array{std::move(property)}}};
}

void SkinServerLog::note(std::string_view line)
{
    const auto held = request_bytes_.lock();
    write(entry_of(line));
}

void SkinServerLog::request(std::string_view method, std::string_view target, int status)
{
    const auto shown = text::first_bytes(target, most_target_bytes);
    const auto line = fmt::format("{} {}{} -> {}", without_controls(method), without_controls(shown),
                                  shown.size() < target.size() ? "…" : "", status);
    const auto logged = request_bytes_.lock();
    if (*logged >= most_request_bytes) {
        return;
    }
    const auto entry = entry_of(line);
    *logged += entry.size();
    write(*logged < most_request_bytes ? entry : entry_of("the log is full: further requests are not logged"));
}

std::string SkinServerLog::entry_of(std::string_view line)
{
    const auto at = now();
    return fmt::format("{}.{:03} {}\n", format_local(at, "%H:%M:%S"), unix_millis(at) % 1000, line);
}

void SkinServerLog::write(std::string_view entry) const
{
    if (file_.empty()) {
        return;
    }
    if (auto file = os::File::append(file_)) {
        (void)file->write(entry);
    }
}

std::string prefetched_metadata(const YggState& state)
{
    return to_base64(json::compact(state.metadata()));
}

std::string uuid_undashed(std::string_view uuid)
{
    std::string out;
    for (const char c : uuid) {
        if (c != '-') {
            out += text::to_lower(c);
        }
    }
    return out;
}

std::string form_url_decode(std::string_view bytes)
{
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c == '%' && at + 2 < bytes.size() && text::is_hex_digit(bytes[at + 1]) &&
            text::is_hex_digit(bytes[at + 2])) {
            out += static_cast<char>(std::stoi(std::string(bytes.substr(at + 1, 2)), nullptr, 16));
            at += 2;
        } else {
            out += c == '+' ? ' ' : c;
        }
    }
    return text::to_valid_utf8(out);
}

std::optional<YggHead> parse_ygg_head(std::string_view head)
{
    if (!text::is_valid_utf8(head)) {
        return std::nullopt;
    }
    const auto lines = text::split(head, "\r\n");
    const auto words = text::split(lines.at(0), " ");
    if (words.size() < 2) {
        return std::nullopt;
    }
    YggHead parsed{std::string(words[0]), std::string(words[1])};
    for (const auto line : std::span(lines).subspan(1)) {
        const auto field = text::split_once(line, ":");
        if (!field || !text::equals_ignore_case(text::trim(field->first), "content-length")) {
            continue;
        }
        const auto length = content_length(field->second);
        if (!length) {
            return std::nullopt;
        }
        parsed.length = *length;
    }
    return parsed;
}

YggRequest ygg_request_of(const YggHead& head, std::string body)
{
    const auto [path, query] = text::split_once(head.target, "?").value_or(text::Halves(head.target, ""));
    YggRequest request{head.method, form_url_decode(path), {}, std::move(body)};
    for (const auto piece : text::split(query, "&")) {
        if (piece.empty()) {
            continue;
        }
        const auto [key, value] = text::split_once(piece, "=").value_or(text::Halves(piece, ""));
        request.query.emplace_back(form_url_decode(key), form_url_decode(value));
    }
    return request;
}

YggResponse route_ygg_request(const YggRequest& request, YggState& state)
{
    const auto path = text::trim_end(request.path, "/");
    if (request.method == "GET") {
        return get(request, path, state);
    }
    if (request.method == "POST") {
        return post(request, path, state);
    }
    return empty_answer(405);
}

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
