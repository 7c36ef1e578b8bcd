#include "app/skins/cmd_q7skin.hpp"

#include "app/accounts/accounts.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/skins/pick_skin.hpp"
#include "q7-auth/identity.hpp"
#include "q7-auth/manager.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/http_client.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"
#include "q7-skin/png.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace q7::app {
namespace {

using auth::ApiRequest;
using auth::Profile;
using net::Method;

constexpr std::size_t texture_hash_length = 64;
constexpr Duration texture_patience = 20s;
constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

/// An entry of the service's wardrobe, passed on as the service wrote it.
struct WardrobeItem {
    std::string hash;
    std::string kind;
    std::string label;
    std::optional<std::string> model;
    std::string src;
    json::Value added;
    std::string url;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
Q7_RECORD(WardrobeItem, hash, kind, (label, defaulted), model, (src, defaulted), (added, defaulted), url,
          (width, defaulted), (height, defaulted));

Result<void> check_texture_hash_text(std::string_view hash)
{
    if (hash.size() != texture_hash_length || !std::ranges::all_of(hash, text::is_hex_digit)) {
        return ErrorInfo(ErrorCode::other, "bad texture hash");
    }
    return {};
}

Result<void> check_wardrobe_kind(std::string_view kind)
{
    if (kind != "skin" && kind != "cape") {
        return ErrorInfo(ErrorCode::other, "kind must be skin or cape");
    }
    return {};
}

Result<void> check_wardrobe_model(std::string_view model)
{
    if (model != "classic" && model != "slim") {
        return ErrorInfo(ErrorCode::other, "model must be classic or slim");
    }
    return {};
}

/// Every byte but letters, digits and "-._~" as "%XX"; a blank is "%20".
std::string percent_encode_label(std::string_view label)
{
    std::string out;
    for (const char c : label) {
        if (text::is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return out;
}

Result<std::vector<WardrobeItem>> read_wardrobe_items(const json::Value& answer)
{
    const auto* const items = answer.is_object() ? answer.find("items") : nullptr;
    if (items == nullptr) {
        return std::vector<WardrobeItem>{};
    }
    auto read = json::read<std::vector<WardrobeItem>>(*items, "KVN ID wardrobe");
    if (!read) {
        return ErrorInfo(ErrorCode::parse, read.error().message);
    }
    return read;
}

Result<std::vector<WardrobeItem>> fetch_wardrobe(AppState& app, auth::Uid uid)
{
    return read_wardrobe_items(TRY(account_manager(app).request(uid, {.path = "/q7/wardrobe"})));
}

Result<std::vector<WardrobeItem>> q7id_wardrobe(AppState& app, const std::string& id)
{
    return fetch_wardrobe(app, TRY(q7id_account_uid(app, id)));
}

Result<std::vector<WardrobeItem>> q7id_wardrobe_delete(AppState& app, const std::string& id, const std::string& hash)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    TRY(check_texture_hash_text(hash));
    TRY(account_manager(app).request(uid, {.method = Method::delete_, .path = "/q7/wardrobe/" + hash}));
    return fetch_wardrobe(app, uid);
}

Result<Profile> q7id_wear(AppState& app, const std::string& id, const std::string& kind, const std::string& hash,
                          const std::optional<std::string>& model)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    TRY(check_wardrobe_kind(kind));
    TRY(check_texture_hash_text(hash));
    json::Object body{{"hash", hash}};
    if (kind == "skin" && model) {
        TRY(check_wardrobe_model(*model));
        body.emplace_back("model", *model);
    }
    return account_manager(app).request_profile(uid, ApiRequest::with_json(Method::put, "/q7/" + kind, body));
}

Result<Profile> q7id_take_off(AppState& app, const std::string& id, const std::string& kind)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    TRY(check_wardrobe_kind(kind));
    return account_manager(app).request_profile(uid, {.method = Method::delete_, .path = "/q7/" + kind});
}

Result<std::optional<Profile>> q7id_upload(AppState& app, const std::string& id, const std::string& kind,
                                           const std::optional<std::string>& model)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    TRY(check_wardrobe_kind(kind));
    const auto picked = TRY(pick_skin_png(app.desktop()));
    if (!picked) {
        return std::nullopt;
    }
    auto checked =
        TRY(skin::check_skin_png(picked->bytes, kind == "skin" ? skin::TextureKind::skin : skin::TextureKind::cape));
    const auto arms = model.value_or("classic");
    TRY(check_wardrobe_model(arms));
    const auto label = percent_encode_label(picked->label);
    const auto path = kind == "skin" ? fmt::format("/q7/skin?model={}&label={}", arms, label)
                                     : fmt::format("/q7/cape?label={}", label);
    return account_manager(app).request_profile(uid, ApiRequest::with_png(Method::put, path, std::move(checked.png)));
}

Result<Profile> q7id_profile(AppState& app, const std::string& id)
{
    return account_manager(app).fetch_profile(TRY(q7id_account_uid(app, id)));
}

Result<Profile> q7id_set_name(AppState& app, const std::string& id, const std::string& name)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    const auto trimmed = std::string(text::trim(name));
    if (!auth::check_nickname(trimmed)) {
        return ErrorInfo(ErrorCode::other, "3–16 letters, numbers or _").with_detail("reason", "name_invalid");
    }
    auto profile = TRY(account_manager(app).request_profile(
        uid, ApiRequest::with_json(Method::put, "/q7/profile", json::Object{{"name", trimmed}})));
    app.emit(accounts_event);
    return profile;
}

Result<Profile> q7id_set_model(AppState& app, const std::string& id, const std::string& model)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    TRY(check_wardrobe_model(model));
    return account_manager(app).request_profile(
        uid, ApiRequest::with_json(Method::put, "/q7/profile", json::Object{{"model", model}}));
}

/// Only the maker's texture hosts, and the service that `Q7_ID_URL` names.
bool texture_host_allowed(std::string_view url)
{
    std::vector<std::string> prefixes{endpoints::maker_textures() + "/t/", endpoints::maker_api() + "/tex/t/"};
    if (const auto base = os::env_nonempty("Q7_ID_URL")) {
        prefixes.push_back(std::string(text::trim_end(*base, "/")) + "/");
    }
    return !url.contains("..") && !url.contains('?') &&
           std::ranges::any_of(prefixes, [&](const std::string& prefix) { return url.starts_with(prefix); });
}

ErrorInfo bad_texture()
{
    return ErrorInfo(ErrorCode::hash_mismatch, "texture does not match its hash").with_detail("reason", "badTexture");
}

Result<std::string> download_texture(AppState& app, const std::string& url, std::string_view hash)
{
    const auto exchange = app.http().send({
        .url = url,
        .timeout = texture_patience,
        .redirects = net::Redirects::never(),
        .max_body = skin::max_texture_bytes,
    });
    if (!exchange) {
        if (exchange.error().kind == net::Failure::Kind::too_large) {
            return bad_texture();
        }
        return exchange.error().error;
    }
    if (!exchange->ok()) {
        return ErrorInfo(ErrorCode::http, fmt::format("texture {}", exchange->status));
    }
    const auto& body = exchange->body;
    if (!body.starts_with(png_signature) || digest_hex(Algorithm::sha256, body) != hash) {
        return bad_texture();
    }
    return body;
}

/// A texture seen once is shown again from the data folder, without the network.
Result<std::string> q7id_texture(AppState& app, const std::string& url)
{
    if (!texture_host_allowed(url)) {
        return ErrorInfo(ErrorCode::unsupported, "texture host not allowed").with_detail("reason", "badHost");
    }
    const auto hash = text::to_lower(std::string_view(url).substr(url.rfind('/') + 1));
    TRY(check_texture_hash_text(hash));
    const auto cached = app.paths().home() / "skins" / "online" / (hash + ".png");
    if (auto bytes = os::read_file(cached)) {
        return png_data_url(*bytes);
    }
    const auto png = TRY(download_texture(app, url, hash));
    (void)os::write_file_atomic(cached, png);
    return png_data_url(png);
}

} // namespace

void register_q7id_skin_commands(Commands& commands)
{
    commands.async("q7id_wardrobe", q7id_wardrobe, {"id"});
    commands.async("q7id_wardrobe_delete", q7id_wardrobe_delete, {"id", "hash"});
    commands.async("q7id_wear", q7id_wear, {"id", "kind", "hash", "model"});
    commands.async("q7id_take_off", q7id_take_off, {"id", "kind"});
    commands.async("q7id_upload", q7id_upload, {"id", "kind", "model"});
    commands.async("q7id_texture", q7id_texture, {"url"});
    commands.async("q7id_profile", q7id_profile, {"id"});
    commands.async("q7id_set_name", q7id_set_name, {"id", "name"});
    commands.async("q7id_set_model", q7id_set_model, {"id", "model"});
}

} // namespace q7::app
