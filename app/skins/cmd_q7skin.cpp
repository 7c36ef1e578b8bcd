/*
 * Answers the launcher's commands for an online account: its wardrobe of skins and capes, its
 * profile and its textures. A handler for an account turns the id into a uid, checks its arguments
 * and then sends requests through the account manager; TRY returns the first error at once, so a
 * rejected argument ends the command before its request. q7id_texture stands apart: it takes a
 * URL, checks its host and hash, and answers from a cache folder or by a download. Moving the
 * local wardrobe goes through WardrobeMove, whose uploads must come before its wear step, because
 * that step reads what the uploads recorded.
 */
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
#include "q7-skin/wardrobe.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace q7::app {
namespace {

using auth::ApiRequest;
using auth::Profile;
using net::Method;

// Hex digits of a SHA-256 digest: 32 bytes at two digits each. download_texture compares against
// such a digest.
constexpr std::size_t texture_hash_length = 64;
constexpr Duration texture_patience = 20s;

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

// Callers append the hash to a request path or a file name, so letting only hex digits through
// keeps slashes and dots out of both.
Result<void> check_texture_hash_text(std::string_view hash)
{
    if (!is_hex(hash, texture_hash_length)) {
        return ErrorInfo(ErrorCode::other, "bad texture hash");
    }
    return {};
}

// The kind becomes a path segment in q7id_wear and q7id_take_off, so this has to run before the
// path is built.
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
            // The cast gives the byte a value from 0 to 255 whatever the sign of char, so the two
            // UTF-8 bytes of "é" become "%C3%A9".
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return out;
}

Result<std::vector<WardrobeItem>> read_wardrobe_items(const json::Value& answer)
{
    // An answer without "items", or one that is no object, counts as an empty wardrobe; only items
    // of the wrong shape are an error.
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

// The answer to the delete is dropped and the list is read anew, so the caller gets the wardrobe
// as the service holds it afterwards. If that second read fails, the error is returned although
// the delete went through.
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
    // The model belongs to skins only; one given with a cape is neither checked nor sent.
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
    // The kind is checked before the picker opens, so a wrong one does not cost the player a
    // choice of file.
    const auto picked = TRY(pick_skin_png(app.desktop()));
    // No picture picked is a success without a profile, which the caller can tell from an error.
    if (!picked) {
        return std::nullopt;
    }
    // The upload below sends the PNG that this check hands back, not the bytes as picked.
    auto checked =
        TRY(skin::check_skin_png(picked->bytes, kind == "skin" ? skin::TextureKind::skin : skin::TextureKind::cape));
    // A missing model becomes classic. The check must precede the path, which takes the model
    // unescaped, while the label has been percent-encoded.
    const auto arms = model.value_or("classic");
    TRY(check_wardrobe_model(arms));
    const auto label = percent_encode_label(picked->label);
    const auto path = kind == "skin" ? fmt::format("/q7/skin?model={}&label={}", arms, label)
                                     : fmt::format("/q7/cape?label={}", label);
    return account_manager(app).request_profile(uid, ApiRequest::with_png(Method::put, path, std::move(checked.png)));
}

/// A skin or cape of the Korvane catalog, by an id that is safe to hand on: "skins:" or "capes:" and a name.
Result<void> check_catalog_texture_id(std::string_view id)
{
    constexpr std::size_t longest = 199;
    // The length counts the prefix, and 199 bytes still fit. "skins:knight" passes; "hats:knight"
    // and "skins:a/b" do not.
    const bool fits = id.size() <= longest && (id.starts_with("skins:") || id.starts_with("capes:")) &&
                      id.find_first_of("/\\?#") == std::string_view::npos;
    if (!fits) {
        return ErrorInfo(ErrorCode::other, "not a Korvane skin or cape").with_detail("reason", "bad_id");
    }
    return {};
}

// Adding and wearing go out as one request: the wear flag is passed on in the body, and no second
// call follows here.
Result<Profile> q7id_from_hub(AppState& app, const std::string& id, const std::string& hub_id, bool wear)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    TRY(check_catalog_texture_id(hub_id));
    return account_manager(app).request_profile(
        uid,
        ApiRequest::with_json(Method::post, "/q7/wardrobe/from-hub", json::Object{{"id", hub_id}, {"wear", wear}}));
}

Result<Profile> q7id_profile(AppState& app, const std::string& id)
{
    return account_manager(app).fetch_profile(TRY(q7id_account_uid(app, id)));
}

Result<Profile> q7id_set_name(AppState& app, const std::string& id, const std::string& name)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    // Trimming comes before the check, so " Alex " is accepted and sent as "Alex".
    const auto trimmed = std::string(text::trim(name));
    if (!auth::check_nickname(trimmed)) {
        return ErrorInfo(ErrorCode::other, "3–16 letters, numbers or _").with_detail("reason", "name_invalid");
    }
    auto profile = TRY(account_manager(app).request_profile(
        uid, ApiRequest::with_json(Method::put, "/q7/profile", json::Object{{"name", trimmed}})));
    // Reached only once the service has taken the name, so listeners are not told of a change that
    // failed.
    app.emit(accounts_event);
    return profile;
}

// Uses the same endpoint as q7id_set_name, but the body holds the model alone.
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
        // Trimming and then adding the slash gives one prefix whether or not the setting ends in a
        // slash. The closing slash matters: without it, a longer host name that begins with the
        // same text would match too.
        prefixes.push_back(std::string(text::trim_end(*base, "/")) + "/");
    }
    // ".." could climb out of an allowed path after the prefix has matched. A "?" would let the
    // text after the last slash, which q7id_texture reads as the hash, come from the query.
    return !url.contains("..") && !url.contains('?') &&
           std::ranges::any_of(prefixes, [&](const std::string& prefix) { return url.starts_with(prefix); });
}

// One error for a body that is too large, is no PNG or has another digest, so callers handle a
// single reason.
ErrorInfo bad_texture()
{
    return ErrorInfo(ErrorCode::hash_mismatch, "texture does not match its hash").with_detail("reason", "badTexture");
}

Result<std::string> download_texture(AppState& app, const std::string& url, std::string_view hash)
{
    // Redirects are off because only the first URL was checked against the allowed hosts;
    // following one could lead elsewhere. The size cap ends an oversized reply as a too_large
    // failure.
    const auto exchange = app.http().send({
        .url = url,
        .timeout = texture_patience,
        .redirects = net::Redirects::never(),
        .max_body = skin::max_texture_bytes,
    });
    if (!exchange) {
        const auto& failure = exchange.error();
        if (failure.kind == net::Failure::Kind::too_large) {
            return bad_texture();
        }
        // These two failures keep their own error, so that neither is reported as a network fault
        // or as being offline.
        if (failure.kind == net::Failure::Kind::stopped || failure.kind == net::Failure::Kind::refused) {
            return failure.error;
        }
        // A reply that broke off in its body is no sign of being offline.
        if (failure.head) {
            return ErrorInfo(ErrorCode::network, failure.error.message);
        }
        // No reply head arrived at all, which is taken as being offline.
        return ErrorInfo(ErrorCode::offline, failure.error.message).with_detail("reason", "offline");
    }
    if (!exchange->ok()) {
        return ErrorInfo(ErrorCode::http, fmt::format("texture {}", exchange->status));
    }
    const auto& body = exchange->body;
    // The cheap look at the PNG signature comes first, the digest over the whole body second. The
    // comparison is exact, so it counts on q7id_texture having put the hash in lower case.
    if (!starts_as_png(body) || digest_hex(Algorithm::sha256, body) != hash) {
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
    // The last path segment is the hash. Lower case gives one cache file per texture however the
    // URL spells it, and the check on the next line must pass before the hash becomes part of a
    // file name.
    const auto hash = text::to_lower(std::string_view(url).substr(url.rfind('/') + 1));
    TRY(check_texture_hash_text(hash));
    const auto cached = app.paths().home() / "skins" / "online" / (hash + ".png");
    // Bytes written here by an earlier call had passed the digest check, so a hit is not hashed
    // again. A file that cannot be read just leads to the download.
    if (auto bytes = os::read_file(cached)) {
        return png_data_url(*bytes);
    }
    // Only a verified download goes on to the cache. A failed cache write is ignored: the picture
    // is still returned, and a later call can download it again.
    const auto png = TRY(download_texture(app, url, hash));
    (void)os::write_file_atomic(cached, png);
    return png_data_url(png);
}

/// What one move of the local wardrobe did.
struct WardrobeMoveResult {
    std::uint32_t moved = 0;
    // Items left behind by the upload cap or by a rate limit; a failed upload is not counted but
    // ends the run.
    std::uint32_t skipped = 0;
    // The profile after the last change of the run; stays empty when nothing was moved.
    std::optional<Profile> profile;
    // Set once the service has answered "rate_limited". Its presence stops further uploads and
    // keeps the move from being recorded.
    std::optional<std::uint64_t> retry_after;
};
Q7_RECORD(WardrobeMoveResult, moved, skipped, profile, retry_after);

/// The service takes so many uploads in one go.
constexpr std::uint32_t most_moved = 28;
// Used when the rate limit error carries no readable number of its own.
constexpr std::uint64_t default_retry_after_s = 60;

struct MoveItem {
    std::string hash;
    std::string label;
    std::string kind;
    // Capes carry "classic" as a filler, which move_upload_path leaves out of their path.
    std::string model;
    bool worn = false;
};

/// Skins first, then capes, each in the wardrobe's order.
std::vector<MoveItem> move_items(const skin::Wardrobe& wardrobe)
{
    // The order decides what the cap leaves behind: with 20 skins and 12 capes, the skins and the
    // first 8 capes go up and 4 capes are skipped.
    std::vector<MoveItem> items;
    items.reserve(wardrobe.skins.size() + wardrobe.capes.size());
    for (const auto& item : wardrobe.skins) {
        items.push_back({item.hash, item.label, "skin", item.model == skin::SkinModel::slim ? "slim" : "classic",
                         wardrobe.wearing.skin == item.id});
    }
    for (const auto& item : wardrobe.capes) {
        items.push_back({item.hash, item.label, "cape", "classic", wardrobe.wearing.cape == item.id});
    }
    return items;
}

// "wear=0" asks the service not to put the upload on, since WardrobeMove::wear settles what is
// worn after the last upload.
std::string move_upload_path(const MoveItem& item)
{
    const auto label = percent_encode_label(item.label);
    return item.kind == "skin" ? fmt::format("/q7/skin?wear=0&model={}&label={}", item.model, label)
                               : fmt::format("/q7/cape?wear=0&label={}", label);
}

// A missing or malformed hash gives nothing rather than an error, and upload() then reads the same
// answer as a profile.
std::optional<std::string> uploaded_item_hash(const json::Value& answer)
{
    const auto hash = answer["item"]["hash"].text();
    if (!hash || !check_texture_hash_text(*hash)) {
        return std::nullopt;
    }
    return std::string(*hash);
}

// The skin request in wear() needs the arm model beside the hash; a cape needs its hash alone.
struct Worn {
    std::string hash;
    std::string model;
};

// Shared by a finished move and a dismissed one. The event follows only when the change to the
// accounts succeeded.
Result<void> record_moved(AppState& app, const std::string& id)
{
    TRY(change_accounts(app, [&](auth::Accounts& accounts) -> Result<void> {
        accounts.set_wardrobe_moved(id);
        return {};
    }));
    app.emit(accounts_event);
    return {};
}

/// One run of the move of the launcher's wardrobe to an account.
class WardrobeMove {
public:
    // An object serves one run: upload() for each item, then wear() once. It keeps a reference to
    // the app and must not outlive it.
    WardrobeMove(AppState& app, auth::Uid uid) : app_(app), accounts_(account_manager(app)), uid_(uid) {}

    Result<void> upload(const MoveItem& item)
    {
        // Both conditions stay true once met, so the remaining items fall through here and are
        // merely counted, without reading a file or sending a request.
        if (result_.moved >= most_moved || result_.retry_after) {
            ++result_.skipped;
            return {};
        }
        auto png = TRY(skin::read_wardrobe_texture(app_.paths().home(), item.hash));
        auto answer =
            accounts_.request(uid_, ApiRequest::with_png(Method::put, move_upload_path(item), std::move(png)));
        // A rate limit is a normal end of uploading, not a failure, so what was already moved can
        // still be worn. Other errors leave through the TRY below.
        if (!answer && answer.error().reason() == "rate_limited") {
            result_.retry_after =
                net::parse_decimal(answer.error().context["retryAfter"]).value_or(default_retry_after_s);
            ++result_.skipped;
            return {};
        }
        const auto reply = TRY(std::move(answer));
        auto hash = uploaded_item_hash(reply);
        // Without an item in the answer, the hash is looked up in the profile it should hold
        // instead.
        if (!hash) {
            hash = TRY(hash_in_profile(item, reply));
        }
        ++result_.moved;
        // The service's hash is kept, not the launcher's, as the later wear request must name the
        // texture the way the account knows it.
        if (item.worn && item.kind == "skin") {
            skin_to_wear_ = hash ? std::optional(Worn{*hash, item.model}) : std::nullopt;
        } else if (item.worn) {
            cape_to_wear_ = hash;
        }
        return {};
    }

    /// Wears what was worn in the launcher; an answer that held a profile may have put the upload on already.
    Result<void> wear(const Profile& start)
    {
        // If the launcher wore no skin but an upload may have been put on, the skin from before
        // the move is chosen again. For example, with A worn at the start and B uploaded, A is
        // sent once more. Capes follow the same rule below.
        if (answered_with_profile_ && !skin_to_wear_ && start.skin) {
            skin_to_wear_ = Worn{start.skin->hash, start.model};
        }
        if (answered_with_profile_ && !cape_to_wear_ && start.cape) {
            cape_to_wear_ = start.cape->hash;
        }
        // Nothing was uploaded, so the account is left untouched and no request is sent.
        if (result_.moved == 0) {
            return {};
        }
        // With no skin to wear, one is taken off only if an answer held a profile; otherwise the
        // account keeps what it has on.
        if (skin_to_wear_) {
            TRY(change(
                ApiRequest::with_json(Method::put, "/q7/skin",
                                      json::Object{{"hash", skin_to_wear_->hash}, {"model", skin_to_wear_->model}})));
        } else if (answered_with_profile_) {
            TRY(change({.method = Method::delete_, .path = "/q7/skin"}));
        }
        if (cape_to_wear_) {
            TRY(change(ApiRequest::with_json(Method::put, "/q7/cape", json::Object{{"hash", *cape_to_wear_}})));
        } else if (answered_with_profile_) {
            TRY(change({.method = Method::delete_, .path = "/q7/cape"}));
        }
        // Still empty when the uploads were answered with items and nothing had to be put on or
        // taken off.
        if (!result_.profile) {
            result_.profile = TRY(accounts_.fetch_profile(uid_));
        }
        return {};
    }

    const WardrobeMoveResult& result() const { return result_; }

private:
    // Takes the texture now worn in the answered profile as the one just uploaded. The flag tells
    // wear() that uploads may have changed what is worn.
    Result<std::optional<std::string>> hash_in_profile(const MoveItem& item, const json::Value& answer)
    {
        answered_with_profile_ = true;
        result_.profile = TRY(accounts_.store_profile_response(uid_, answer));
        const auto& texture = item.kind == "skin" ? result_.profile->skin : result_.profile->cape;
        return texture ? std::optional(texture->hash) : std::nullopt;
    }

    // Each change replaces the stored profile, so the result ends with the latest one.
    Result<void> change(const ApiRequest& request)
    {
        result_.profile = TRY(accounts_.request_profile(uid_, request));
        return {};
    }

    AppState& app_;
    auth::AccountManager& accounts_;
    auth::Uid uid_;
    WardrobeMoveResult result_;
    bool answered_with_profile_ = false;
    std::optional<Worn> skin_to_wear_;
    std::optional<std::string> cape_to_wear_;
};

/// Copies the launcher's wardrobe into the account's, and wears there what was worn here. The launcher's wardrobe
/// stays as it is. After a rate limit nothing more is uploaded, and the move is not marked as done.
Result<WardrobeMoveResult> q7id_move_wardrobe(AppState& app, const std::string& id)
{
    const auto uid = TRY(q7id_account_uid(app, id));
    const auto wardrobe = TRY(skin::load_wardrobe(app.paths().home()));
    // Must be fetched before the first upload: wear() uses it to bring back what the account had
    // on.
    const auto start = TRY(account_manager(app).fetch_profile(uid));
    WardrobeMove move(app, uid);
    for (const auto& item : move_items(wardrobe)) {
        // An error ends the run here, unrecorded; items already uploaded stay in the account.
        TRY(move.upload(item));
    }
    // Runs after a rate limit as well, so that whatever did go up is taken into account.
    TRY(move.wear(start));
    // The account may have changed even without the mark, so listeners are told here; record_moved
    // sends the event itself in the other case.
    if (move.result().retry_after) {
        app.emit(accounts_event);
    } else {
        // Items skipped at the upload cap do not hold the mark back.
        TRY(record_moved(app, id));
    }
    return move.result();
}

/// The player would rather keep the wardrobes apart.
Result<void> q7id_move_dismiss(AppState& app, const std::string& id)
{
    // Sets the same mark as a finished move, without any request to the service.
    return record_moved(app, id);
}

} // namespace

void register_q7id_skin_commands(Commands& commands)
{
    // The names in braces follow the handler's parameters after app, in their order, so a changed
    // signature needs its list changed too.
    commands.async("q7id_wardrobe", q7id_wardrobe, {"id"});
    commands.async("q7id_wardrobe_delete", q7id_wardrobe_delete, {"id", "hash"});
    commands.async("q7id_wear", q7id_wear, {"id", "kind", "hash", "model"});
    commands.async("q7id_take_off", q7id_take_off, {"id", "kind"});
    commands.async("q7id_upload", q7id_upload, {"id", "kind", "model"});
    commands.async("q7id_from_hub", q7id_from_hub, {"id", "hubId", "wear"});
    commands.async("q7id_texture", q7id_texture, {"url"}).writes_data();
    commands.async("q7id_profile", q7id_profile, {"id"});
    commands.async("q7id_set_name", q7id_set_name, {"id", "name"});
    commands.async("q7id_set_model", q7id_set_model, {"id", "model"});
    commands.async("q7id_move_wardrobe", q7id_move_wardrobe, {"id"}).writes_data();
    commands.async("q7id_move_dismiss", q7id_move_dismiss, {"id"}).writes_data();
}

} // namespace q7::app
