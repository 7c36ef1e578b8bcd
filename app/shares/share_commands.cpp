/*
 * Turns an instance into a manifest that others can install from, uploads it to the catalog for a
 * code, and looks up or withdraws shares by their code. Preview and creation go through the same
 * `prepare_share`, so with the same choices and an unchanged instance they yield the same
 * manifest. Creation stores the code with its delete token in the list of saved shares, and
 * withdrawal starts from that list, so it works only for codes made on this computer.
 */
#include "app/shares/share_commands.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/shares/saved_shares.hpp"
#include "app/shares/share_import.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/time.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/kinds.hpp"
#include "q7-store/instances.hpp"
#include "q7-world/world_info.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

using namespace content;

constexpr std::size_t max_suggested_name_chars = 56;

// `servers` and `worlds` hold everything that could be chosen, for the preview to show. `built`
// holds the manifest with at most one server and one seed, those that were picked.
struct PreparedShare {
    BuiltManifest built;
    std::vector<SharePreviewServer> servers;
    std::vector<SharePreviewWorld> worlds;
};

// No value means that the row can be shared. The first reason that fits wins, so a disabled folder
// is reported as `folder`.
std::optional<std::string> unshareable_reason(const ContentRow& row)
{
    if (!is_shared_kind(row.content_type)) {
        return "kind";
    }
    if (row.is_dir) {
        return "folder";
    }
    if (!row.enabled) {
        return "disabled";
    }
    // A receiver needs a catalog to fetch the file from and a hash to check it by, so a row that
    // lacks either is left out.
    if ((row.source != ContentSource::modrinth && row.source != ContentSource::hubkvn) || row.sha1.empty()) {
        return "unknownSource";
    }
    return std::nullopt;
}

/// The catalog names each of its files by its MD5, which an entry installed from it keeps as its version id. A
/// receiver refuses a manifest with anything else in `md5`.
std::optional<std::string> catalog_file_md5(const ContentRow& row)
{
    const bool file_id = row.source == ContentSource::hubkvn && row.version_id && is_hub_file_id(*row.version_id);
    return file_id ? row.version_id : std::nullopt;
}

// Expects a row that `unshareable_reason` has let through, so the source is one of the two
// catalogs and the hash is not empty. Without a title, the file name serves as the name.
ShareItem item_of(const ContentRow& row)
{
    return {
        .source = std::string(enum_name(row.source)),
        .id = row.project_id,
        .version = row.version_id,
        .name = row.title ? row.title : std::optional(row.file_name),
        .kind = std::string(content_kind_name(row.content_type)),
        .required = true,
        .sha1 = text::to_lower(row.sha1),
        .md5 = catalog_file_md5(row),
    };
}

/// With the offset written out, "+00:00", as `shares.json` holds it.
std::string created_text(Timestamp time)
{
    // The text ends in a one-letter `Z`, which is exchanged for the offset: `12:00:00Z` becomes
    // `12:00:00+00:00`.
    auto text = to_rfc3339(time);
    text.pop_back();
    return text + "+00:00";
}

// Measures the same JSON value that `share_create` sends, in compact form.
std::uint64_t upload_size(const ShareManifest& manifest)
{
    return json::compact(json::to_value(manifest)).size();
}

std::vector<SharePreviewServer> server_rows(const std::vector<world::ServerEntry>& entries)
{
    std::vector<SharePreviewServer> rows;
    for (std::uint64_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        // The position in the full list, because `chosen_server` uses it to look into the same
        // list. Entries whose address can't be shared are therefore marked with `ok` and not left
        // out, which would shift the ones after them.
        rows.push_back({.index = index,
                        .name = entry.name,
                        .ip = entry.ip,
                        .ok = parse_server_address(entry.ip, entry.name).has_value()});
    }
    return rows;
}

// No index means that no server was picked, which is fine. An index that leads to nothing usable
// is an error, so a share is never made without the server that was asked for.
Result<std::optional<ServerRef>> chosen_server(const std::vector<world::ServerEntry>& entries,
                                               std::optional<std::uint64_t> index)
{
    if (!index) {
        return std::nullopt;
    }
    // The index comes from an earlier look at the list, which may have become shorter since. With
    // three entries, 3 is already out of range.
    if (*index >= entries.size()) {
        return ErrorInfo(ErrorCode::not_found, "that server is no longer in the list")
            .with_detail("reason", "noServer");
    }
    const auto& entry = entries[*index];
    auto server = parse_server_address(entry.ip, entry.name);
    if (!server) {
        return ErrorInfo(ErrorCode::unsupported, "this server address can't be shared")
            .with_detail("reason", "badServer");
    }
    return server;
}

Result<std::optional<std::int64_t>> chosen_seed(const std::vector<world::WorldInfo>& worlds,
                                                const std::optional<std::string>& dir)
{
    if (!dir) {
        return std::nullopt;
    }
    // Worlds are matched by directory, not by display name, which two worlds may have in common.
    const auto world = std::ranges::find(worlds, *dir, &world::WorldInfo::dir);
    if (world == worlds.end()) {
        return ErrorInfo(ErrorCode::not_found, "that world is no longer there").with_detail("reason", "noWorld");
    }
    // A world without a seed and one whose seed is not a readable number end in the same refusal.
    const auto seed = world->seed ? parse_seed(*world->seed) : std::nullopt;
    if (!seed) {
        return ErrorInfo(ErrorCode::parse, "this world's seed can't be read").with_detail("reason", "noSeed");
    }
    return seed;
}

// Gathers all that a preview or an upload needs, without sending the manifest. A bad choice of
// server or world fails the whole call, so the preview refuses it with the same error as the
// creation would.
Result<PreparedShare> prepare_share(AppState& app, std::string_view id, std::optional<std::uint64_t> server_index,
                                    const std::optional<std::string>& world_dir)
{
    const auto instance = TRY(app.instances().load(id));
    const auto rows = TRY(identify_local_files(app, id));
    // A server list that can't be read counts as empty, so sharing still works without a server,
    // while a chosen index is then refused as `noServer`.
    const auto entries = read_servers(app, instance).value_or(std::vector<world::ServerEntry>{});
    const auto worlds = world::list_worlds_in(app.instances().game_dir(instance.id)).worlds;

    PreparedShare prepared{.servers = server_rows(entries)};
    std::ranges::transform(worlds, std::back_inserter(prepared.worlds), [](const world::WorldInfo& world) {
        return SharePreviewWorld{.dir = world.dir, .name = world.name, .seed = world.seed};
    });
    const auto server = TRY(chosen_server(entries, server_index));
    const auto seed = TRY(chosen_seed(worlds, world_dir));
    prepared.built = build_share_manifest(instance, rows, server, seed);
    return prepared;
}

} // namespace

// Each row ends up in exactly one of two lists: the manifest's content, or the unshareable files
// with the reason. Unshareable rows do not make the build fail.
BuiltManifest build_share_manifest(const Instance& instance, const std::vector<ContentRow>& rows,
                                   const std::optional<ServerRef>& server, const std::optional<std::int64_t>& seed)
{
    BuiltManifest built;
    auto& manifest = built.manifest;
    manifest.name = instance.name;
    manifest.mc = instance.mc;
    // Without a loader the field stays absent.
    if (instance.loader.loader != LoaderKind::vanilla) {
        manifest.loader = LoaderRef{std::string(catalog_loader_name(instance.loader.loader)), instance.loader.version};
    }
    manifest.server = server;
    if (seed) {
        // Text keeps all 64 bits. A JSON reader that holds numbers as doubles would round a seed
        // beyond 2^53.
        manifest.seed = std::to_string(*seed);
    }
    for (const auto& row : rows) {
        if (auto reason = unshareable_reason(row)) {
            built.unshareable.push_back({.file = row.file, .name = row.file_name, .reason = std::move(*reason)});
        } else {
            manifest.content.push_back(item_of(row));
        }
    }
    return built;
}

Result<SharePreview> share_preview(AppState& app, std::string_view id, std::optional<std::uint64_t> server,
                                   const std::optional<std::string>& world)
{
    auto prepared = TRY(prepare_share(app, id, server, world));
    // Has to be measured before the next statement moves the manifest away.
    const auto bytes = upload_size(prepared.built.manifest);
    return SharePreview{.manifest = {std::move(prepared.built.manifest)},
                        .bytes = bytes,
                        .unshareable = std::move(prepared.built.unshareable),
                        .servers = std::move(prepared.servers),
                        .worlds = std::move(prepared.worlds)};
}

Result<ShareCreateResult> share_create(AppState& app, std::string_view id, std::optional<std::uint64_t> server,
                                       const std::optional<std::string>& world)
{
    // Prepared afresh and not taken from an earlier preview, so the upload reflects the instance
    // as it is now.
    const auto prepared = TRY(prepare_share(app, id, server, world));
    const auto& manifest = prepared.built.manifest;
    const auto& hub = catalogs(app).hub;
    const std::string path = "/share";
    const auto body = TRY(hub_send(hub, hub_request(hub, path, json::to_value(manifest))));
    const auto created = TRY(json::parse<ShareCreated>(body, hub.base + path));
    // Checked before the code is stored, because it later becomes part of a link and of the path
    // that withdraws the share.
    if (!is_share_code(created.code)) {
        return ErrorInfo(ErrorCode::parse, "Korvane returned a bad share code").with_detail("code", created.code);
    }
    TRY(change_saved_shares(app.paths().home(), [&](SavedShares& saved) {
        // An entry with the same code gives way to the new one, so a code has one entry, with the
        // latest token. `share_delete` uses the first match and would otherwise find the old
        // token.
        std::erase_if(saved.shares, [&](const SavedShare& share) { return share.code == created.code; });
        saved.shares.push_back({.code = created.code,
                                .instance = std::string(id),
                                .created = created_text(now()),
                                .delete_token = created.delete_token});
    }));
    log::line("[q7] chia sẻ: tạo mã {} cho instance {} ({} mục, {} byte)", created.code, id, manifest.content.size(),
              created.bytes);
    return ShareCreateResult{.code = created.code,
                             .link = std::string(share_link_prefix) + created.code,
                             .expires_after_idle_days = created.expires_after_idle_days,
                             .bytes = created.bytes};
}

Result<ShareFetched> share_fetch(AppState& app, std::string_view input)
{
    // From here on the parsed code is used, not the raw input, and it is also what the caller gets
    // back.
    const auto code = parse_share_code(input);
    if (!code) {
        return ErrorInfo::refusal("badCode", "that doesn't look like a share code");
    }
    auto got = TRY(fetch_share(catalogs(app).hub, *code));
    // A long name is cut to its first 56 characters. A manifest without a name gets one from its
    // game version, such as `Shared 1.21.1`.
    auto suggested = got.manifest.name ? std::string(text::first_chars(*got.manifest.name, max_suggested_name_chars))
                                       : "Shared " + got.manifest.mc;
    return ShareFetched{.code = *code, .manifest = std::move(got.manifest), .suggested_name = std::move(suggested)};
}

// Returns true when the share is gone and its entry was removed, and false when the catalog
// answered without confirming the deletion.
Result<bool> share_delete(AppState& app, std::string_view code)
{
    const auto& home = app.paths().home();
    // A copy read without the lock, used only to find the token. The entry is removed from a fresh
    // copy further down.
    const auto saved = load_saved_shares(home);
    const auto share = std::ranges::find(saved.shares, code, &SavedShare::code);
    if (share == saved.shares.end()) {
        return ErrorInfo(ErrorCode::not_found, "this code wasn't made on this computer")
            .with_detail("reason", "notMine");
    }
    // The code goes into the request path, and being found in a file on disk does not prove that
    // it has the right form.
    if (!is_share_code(code)) {
        return ErrorInfo::refusal("badCode", "bad share code");
    }
    const auto& hub = catalogs(app).hub;
    const auto path = fmt::format("/share/{}/delete", code);
    json::Value body;
    body.set("delete_token", share->delete_token);
    // Stays true when the catalog answers that it knows no such share: there is nothing left to
    // withdraw, so the entry can go as well.
    bool deleted = true;
    if (auto reply = hub_send(hub, hub_request(hub, path, body))) {
        // A reply that can't be parsed returns an error here, before the entry is touched.
        deleted = is_deleted_reply(TRY(json::parse(*reply, hub.base + path)), code);
    } else if (reply.error().code != ErrorCode::not_found) {
        // After any other failure, such as a lost connection, the share may still exist, so the
        // entry and its token stay for another try.
        return std::unexpected(std::move(reply).error());
    }
    // A share that is still there keeps its token, so that it can be withdrawn later.
    if (deleted) {
        // The list is loaded again under the lock and the entry erased by its code. Writing back
        // `saved` would undo changes that others made during the request.
        TRY(change_saved_shares(home, [&](SavedShares& list) {
            std::erase_if(list.shares, [&](const SavedShare& entry) { return entry.code == code; });
        }));
    }
    return deleted;
}

void register_share_commands(Commands& commands)
{
    // The names in braces are the JSON arguments, in the order of the handler's parameters after
    // `app`. A new parameter needs its name at the same place here.
    commands.async("share_preview", share_preview, {"id", "server", "world"});
    commands.async("share_create", share_create, {"id", "server", "world"}).writes_data();
    commands.async("share_fetch", share_fetch, {"code"});
    commands.async("share_delete", share_delete, {"code"}).writes_data();
    commands.sync("share_import", share_import, {"code", "name"});
    commands.sync("share_import_report", share_import_report, {"id"});
    commands.sync("share_import_dismiss", share_import_dismiss, {"id"}).writes_data();
}

} // namespace q7::app
