/*
 * Turns the Hub's answers into the records that the window shows, and carries out what a player
 * starts from them. Items of lists and of the home feed are normalized and then made into cards; a
 * project also lists its files and, for a given instance, the one to install. Images come through
 * `download_image`, and those from the Hub first pass the address check in `fetch_hub_image`. A
 * skin or cape takes that same way and then goes into the wardrobe.
 */
#include "app/catalog/hub_pages.hpp"

#include "app/catalog/guides.hpp"
#include "app/catalog/play_entries.hpp"
#include "app/catalog/wallpapers.hpp"
#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/links.hpp"
#include "q7-content/lists.hpp"
#include "q7-model/endpoints.hpp"

#include <fmt/core.h>

#include <cmath>

namespace q7::app {
namespace {

using namespace content;

constexpr std::size_t max_query_chars = 120;
constexpr std::size_t max_mc_bytes = 19;
constexpr std::uint32_t max_list_limit = 50;
constexpr Duration image_timeout = 8s;
constexpr std::size_t max_label_chars = 32;

// Each word is also the path of its request: `skins` is asked for as `/skins`. A word added here
// must therefore be a path that the Hub serves.
constexpr std::string_view list_kinds[] = {"servers", "skins", "capes", "seeds", "schematics"};

// Changes the items in place, since a card must be made from the normalized item; the caller's
// list is no longer the raw answer afterwards.
std::vector<HubCard> cards_of(std::vector<HubItem>& items)
{
    std::vector<HubCard> cards;
    for (auto& item : items) {
        normalize_hub_item(item);
        cards.push_back(hub_item_view(item));
    }
    return cards;
}

bool is_one_of(const std::optional<std::string>& value, std::initializer_list<std::string_view> allowed)
{
    return value && contains(allowed, std::string_view(*value));
}

// Without an instance nothing fits. Mods have a check of their own, while files of other kinds fit
// when they list exactly the instance's game version.
bool file_fits(const HubItem& item, const HubFile& file, const Instance* instance)
{
    if (instance == nullptr) {
        return false;
    }
    if (content_kind_from_name(item.type) == ContentKind::mod) {
        return hub_file_fits(file, *instance);
    }
    return contains(file.mc, instance->mc);
}

// No choice becomes no pick, which is a valid answer and not a failure.
std::optional<HubPick> pick_of(const std::optional<HubChoice>& choice)
{
    if (!choice) {
        return std::nullopt;
    }
    return HubPick{.md5 = choice->file.md5, .name = choice->file.name, .trust = choice->trust};
}

// `data` is free-form JSON, so it may be no object, lack the key or hold something other than text
// there. Each of these gives no value instead of an error.
std::optional<std::string> data_text(const json::Value& data, std::string_view key)
{
    const auto* value = data.is_object() ? data.find(key) : nullptr;
    const auto found = value ? value->text() : std::nullopt;
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

// Counts characters, not bytes, so the cut at 32 does not split one. Control characters are
// dropped and do not count. The trim comes last, because the cut may leave a space at the end, and
// a title of which nothing remains gets a fixed name.
std::string wardrobe_label(std::string_view title)
{
    std::string label;
    std::size_t count = 0;
    const auto shortened = short_title(title);
    auto rest = std::string_view(shortened);
    while (!rest.empty() && count < max_label_chars) {
        const auto c = text::pop_char(rest);
        if (text::is_control(c)) {
            continue;
        }
        text::append_char(label, c);
        ++count;
    }
    const auto trimmed = std::string(text::trim(label));
    return trimmed.empty() ? "Korvane" : trimmed;
}

} // namespace

// An address that fails its test becomes an empty text, so the rest of the card still shows. A
// popularity that is not finite becomes none, since JSON has no such number.
HubCard hub_item_view(const HubItem& item)
{
    const bool https_thumb = item.thumb.size() >= 8 && item.thumb.starts_with("https://");
    return {
        .id = item.id,
        .sub = item.sub,
        .kind = item.type,
        .title = short_title(item.title),
        .full_title = item.title,
        .source_url = is_korvane_url(item.source_url) ? item.source_url : "",
        .thumb = https_thumb ? item.thumb : "",
        .summary = item.summary,
        .tags = item.tags,
        .mc = item.mc,
        .loaders = item.loaders,
        .updated = item.updated,
        .action = item.action,
        .data = item.data,
        .pop = std::isfinite(item.pop) ? std::optional(item.pop) : std::nullopt,
        .installable = item.installable,
        .files_count = item.files_count,
        .edition = item.edition,
        .author = item.author,
        .players = item.players,
    };
}

Result<HubHomeView> hub_home(AppState& app)
{
    auto feed = TRY(hub_get_json<HubHome>(catalogs(app).hub, "/feed/home"));
    return HubHomeView{
        .news = cards_of(feed.news),
        .featured = cards_of(feed.featured),
        .new_content = cards_of(feed.new_content),
        .servers = cards_of(feed.servers),
        .skins = cards_of(feed.skins),
        .seeds = cards_of(feed.seeds),
        .generated = feed.generated,
    };
}

Result<HubPage> hub_list(AppState& app, const ListReq& req)
{
    // A limit of 0 becomes 1, and 200 becomes 50. The page arithmetic below needs this value, not
    // `req.limit`, as it is what the Hub is asked for.
    const auto limit = std::clamp(req.limit, 1U, max_list_limit);
    // A filter that fails its test is left out, which widens the list, whereas an unknown list
    // kind is refused below. The window counts pages from 0, so its page 0 is sent as 1.
    HubQuery query{
        .q = std::string(text::first_chars(req.query, max_query_chars)),
        .edition = is_one_of(req.edition, {"java", "bedrock"}) ? req.edition : std::nullopt,
        .mc = req.mc && !req.mc->empty() && req.mc->size() <= max_mc_bytes ? req.mc : std::nullopt,
        .sort = is_one_of(req.sort, {"relevance", "popular", "updated", "title"}) ? req.sort : std::nullopt,
        .page = req.page + 1,
        .limit = limit,
    };
    if (!contains(list_kinds, std::string_view(req.kind))) {
        return ErrorInfo(ErrorCode::other, "unknown Hub list").with_detail("kind", req.kind);
    }
    auto found = TRY(hub_search(catalogs(app).hub, query, "/" + req.kind));
    // Widened to 64 bits before the sum, so that a high page number does not wrap. Page 2 with a
    // limit of 20 reaches entry 60.
    const auto reach = (std::uint64_t{req.page} + 1) * limit;
    return HubPage{
        .total = found.total,
        .page = req.page,
        .more = reach <= found.total && !found.hits.empty(),
        .hits = cards_of(found.hits),
    };
}

Result<HubCard> hub_item(AppState& app, std::string_view id)
{
    return hub_item_view(TRY(fetch_hub_project(catalogs(app).hub, id)).item);
}

Result<HubProjectView> hub_project(AppState& app, std::string_view id, const std::optional<std::string>& instance_id)
{
    const auto& clients = catalogs(app);
    const auto project = TRY(fetch_hub_project(clients.hub, id));
    // An instance that is not named or cannot be loaded is no error here: the project is shown
    // without a pick, and no file is marked as fitting. The empty `ErrorInfo` only means that none
    // was asked for and is not returned.
    const auto loaded = instance_id ? app.instances().load(*instance_id) : Result<Instance>(ErrorInfo());
    const auto* instance = loaded ? &*loaded : nullptr;

    HubProjectView view{.item = hub_item_view(project.item)};
    if (instance != nullptr) {
        view.pick = pick_of(plan_hub_install(clients.modrinth, project, *instance));
    }
    for (const auto& file : project.files) {
        view.files.push_back({
            .md5 = file.md5,
            .name = file.name,
            .mc = file.mc,
            .loaders = file.loaders,
            .install = file.install,
            .verified = file.verified,
            .version_not_verified = file.version_not_verified,
            .size = file.size,
            .label = file.label,
            .version = file.version,
            .fits = file_fits(project.item, file, instance),
        });
    }
    return view;
}

// Unlike in `hub_project`, an instance that cannot be loaded fails the call, because a plan has no
// meaning without it.
Result<std::optional<HubPick>> hub_plan(AppState& app, std::string_view id, std::string_view instance_id)
{
    const auto& clients = catalogs(app);
    const auto project = TRY(fetch_hub_project(clients.hub, id));
    const auto instance = TRY(app.instances().load(instance_id));
    return pick_of(plan_hub_install(clients.modrinth, project, instance));
}

Result<std::string> fetch_hub_image(const net::HttpClient& http, const std::string& url, std::uint64_t max_bytes)
{
    // Comes before the request, so a foreign address is not contacted at all.
    if (!is_korvane_url(url)) {
        return ErrorInfo(ErrorCode::unsupported, fmt::format("only {} images can be used", endpoints::maker_domain()))
            .with_detail("url", url);
    }
    return download_image(http, url, max_bytes);
}

// Takes an address from any domain; a caller that wants only the maker's images must go through
// `fetch_hub_image`.
Result<std::string> download_image(const net::HttpClient& http, const std::string& url, std::uint64_t max_bytes)
{
    // The cap also ends a body of unannounced length as soon as it is passed.
    const auto reply = http.send({.url = url, .timeout = image_timeout, .max_body = max_bytes});
    if (!reply) {
        switch (reply.error().kind) {
        case net::Failure::Kind::too_large:
            return ErrorInfo(ErrorCode::other, "image is too large").with_detail("reason", "tooBig");
        case net::Failure::Kind::timed_out:
            return ErrorInfo(ErrorCode::network, "image download timed out").with_detail("url", url);
        // Passed on unchanged, so that a stop is not reported as a network failure.
        case net::Failure::Kind::stopped:
            return reply.error().error;
        default:
            return ErrorInfo(ErrorCode::network, reply.error().error.message).with_detail("url", url);
        }
    }
    // An answer such as 404 arrives without a transport error, but its body is not the image.
    if (!reply->ok()) {
        return ErrorInfo(ErrorCode::http, fmt::format("HTTP {}", reply->status)).with_detail("url", url);
    }
    return reply->body;
}

Result<std::string> hub_texture(AppState& app, const std::string& url)
{
    const auto png = TRY(fetch_hub_image(catalogs(app).http, url, hub_image_cap));
    // The bytes decide, not the ending of the address, because the result is handed out as a PNG
    // data URL.
    if (!starts_as_png(png)) {
        return ErrorInfo(ErrorCode::parse, "not a PNG image").with_detail("reason", "notPng");
    }
    return png_data_url(png);
}

Result<HubSkinApplied> hub_skin_apply(AppState& app, std::string_view id, bool wear)
{
    const auto& clients = catalogs(app);
    const auto& home = app.paths().home();
    const auto project = TRY(fetch_hub_project(clients.hub, id));
    const auto& item = project.item;
    const auto label = wardrobe_label(item.title);
    // Fetched before the wardrobe is touched, so a failed download leaves it as it was. A missing
    // `png` becomes an empty address and meets the same check as the others.
    const auto png = TRY(fetch_hub_image(clients.http, data_text(item.data, "png").value_or(""), hub_image_cap));

    std::string added;
    // The item's `action` decides between skin and cape, not its type or the list that it came
    // from.
    if (item.action == "skin.apply") {
        const auto model = skin::parse_skin_model(data_text(item.data, "model").value_or(""));
        // A model that is absent or not recognized falls back to the classic one.
        added = TRY(skin::add_wardrobe_skin(home, png, label, model.value_or(skin::SkinModel::classic))).id;
        if (wear) {
            // `Keep` leaves the worn cape alone; the cape branch does the reverse and leaves the
            // skin.
            TRY(skin::wear_wardrobe(home, skin::Wear{added}, skin::Keep{}));
        }
    } else if (item.action == "cape.apply") {
        added = TRY(skin::add_wardrobe_cape(home, png, label)).id;
        if (wear) {
            TRY(skin::wear_wardrobe(home, skin::Keep{}, skin::Wear{added}));
        }
    } else {
        return ErrorInfo(ErrorCode::unsupported, "this entry is not a skin or cape")
            .with_detail("reason", "actionMismatch");
    }
    // Loaded last, so that the answer shows both the new entry and what is worn.
    auto wardrobe = TRY(skin::load_wardrobe(home));
    return HubSkinApplied{.id = std::move(added), .wardrobe = std::move(wardrobe)};
}

// Also registers the guide and wallpaper commands, which therefore need no call of their own from
// whoever calls this.
void register_catalog_commands(Commands& commands)
{
    commands.async("hub_home", hub_home);
    commands.async("hub_list", hub_list, {"req"});
    commands.async("hub_item", hub_item, {"id"});
    commands.async("hub_project", hub_project, {"id", "instance"});
    commands.async("hub_plan", hub_plan, {"id", "instance"});
    commands.async("hub_texture", hub_texture, {"url"});
    // Marked because it adds to the wardrobe in the home folder.
    commands.async("hub_skin_apply", hub_skin_apply, {"id", "wear"}).writes_data();
    commands.async("hub_server_join", hub_server_join, {"id", "instance", "join"}).writes_data();
    commands.async("seed_play", seed_play, {"id", "instance"}).writes_data();
    commands.sync("has_bedrock", has_bedrock);
    commands.sync("bedrock_import", bedrock_import, {"id", "title"});
    register_guide_commands(commands);
    register_wallpaper_commands(commands);
}

} // namespace q7::app
