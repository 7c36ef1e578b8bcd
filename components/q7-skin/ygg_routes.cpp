#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-skin/ygg_server.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace q7::skin {
namespace {

using json::Array;
using json::Object;
using json::Value;

constexpr Duration join_lasts = 30s;
constexpr std::size_t most_names_looked_up = 10;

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

} // namespace q7::skin
