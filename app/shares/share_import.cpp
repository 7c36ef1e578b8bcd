/*
 * Turns a share code into a new, filled instance. share_import checks the code and the name at
 * once and leaves the rest to a job, which fetches the manifest, creates, selects and installs the
 * instance, and then resolves the content items one after another. The catalogs are asked for the
 * items' hashes up front; an item then goes from hash to shared version to project, and what
 * became of it is kept as an ItemResult. The server and the world follow the content, and the
 * report is written last, where the two functions at the end find it by instance id.
 */
#include "app/shares/share_import.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/play/install_job.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-base/clean.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/install/install.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/json_file.hpp"
#include "q7-store/instances.hpp"
#include "q7-world/new_world.hpp"
#include "q7-world/servers.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

using namespace content;

// Counted in characters, not bytes. A longer name is cut to this length, not refused.
constexpr std::size_t max_name_chars = 64;
constexpr std::string_view report_file = "share-import.json";
constexpr std::size_t shown_sha1_chars = 12;

/// The hashes that each catalog knows, asked once for all items. A catalog that cannot be asked knows none, and its
/// items are found by their ids or are missing for that reason.
struct KnownHashes {
    // Both start as an empty success, meaning that nothing is known. A failed look-up puts its
    // error here, and the resolvers return that error for an item that gives them no other way to
    // search.
    Result<MrVersionsByHash> modrinth = MrVersionsByHash{};
    Result<HubVersionsByHash> hub = HubVersionsByHash{};
};

// In lower case, because known_version looks hashes up in lower case; the two must change
// together. Items without a SHA-1 are left out, so the list can be shorter than the content or
// empty.
std::vector<std::string> sha1s_of(const ShareManifest& manifest, std::string_view source)
{
    std::vector<std::string> sha1s;
    for (const auto& item : manifest.content) {
        if (item.source == source && item.sha1) {
            sha1s.push_back(text::to_lower(*item.sha1));
        }
    }
    return sha1s;
}

KnownHashes ask_hashes(const Catalogs& catalogs, const ShareManifest& manifest)
{
    KnownHashes known;
    const auto modrinth = sha1s_of(manifest, "modrinth");
    const auto hub = sha1s_of(manifest, "hubkvn");
    // Each task writes its own member of `known` and reads a list that is complete by now, so they
    // share nothing that changes. Both must be done before `known` is returned.
    run_together({
        [&] { known.modrinth = modrinth_versions_by_hash(catalogs.modrinth, modrinth); },
        [&] { known.hub = lookup_catalog_files(catalogs.hub, hub); },
    });
    return known;
}

// Null when the catalog could not be asked, when the item has no hash and when the hash is
// unknown: the resolvers then try their next way. The pointer leads into the map inside `known`,
// so it must not outlive it.
template <class Map>
const typename Map::mapped_type* known_version(const Result<Map>& known, const ShareItem& item)
{
    if (!known || !item.sha1) {
        return nullptr;
    }
    const auto found = known->find(text::to_lower(*item.sha1));
    return found == known->end() ? nullptr : &found->second;
}

// The first of name, id and shortened hash that is there, so that a report line can be told from
// others. An item with nothing but a hash of forty e's is called "sha1 eeeeeeeeeeee".
std::string item_name(const ShareItem& item)
{
    if (item.name) {
        return *item.name;
    }
    if (item.id) {
        return *item.id;
    }
    return item.sha1 ? "sha1 " + std::string(text::first_bytes(*item.sha1, shown_sha1_chars)) : "?";
}

ItemResult missing(const ShareItem& item, std::string reason)
{
    return {.name = item_name(item),
            .source = item.source,
            .kind = item.kind.value_or("mod"),
            .status = "missing",
            .reason = std::move(reason),
            .sha1 = item.sha1};
}

// Errors that tell of the connection or the service and not of the item. They must stay apart from
// not_found, which says that the catalog answered and has no such thing.
bool unreachable(const ErrorInfo& error)
{
    return error.code == ErrorCode::network || error.code == ErrorCode::offline || error.reason() == "hubUnreachable" ||
           error.code == ErrorCode::http;
}

// The order matters: the specific reason "vanillaMods" wins over whatever code the error carries,
// and "downloadFailed" is what remains. `source` is "modrinth" or "hubkvn" here, since
// resolve_item turns others away before anything can fail.
std::string missing_reason(const ErrorInfo& error, std::string_view source)
{
    if (error.reason() == "vanillaMods") {
        return "vanillaMods";
    }
    if (unreachable(error)) {
        return source == "modrinth" ? "mrUnreachable" : "hubUnreachable";
    }
    if (error.code == ErrorCode::not_found) {
        return "notFound";
    }
    return "downloadFailed";
}

/// Compares what was installed with what was shared.
Result<ItemResult> installed_result(const InstallContext& context, std::string_view instance_id, const ShareItem& item,
                                    const InstallOutcome& outcome, std::string_view fallback_reason)
{
    // The first file that is not a dependency stands for the item. Libraries that came along with
    // it are not reported, and an outcome with nothing but dependencies counts as not found.
    const auto chosen = std::ranges::find(outcome.files, false, &InstalledFile::dependency);
    if (chosen == outcome.files.end()) {
        return ErrorInfo(ErrorCode::not_found, "nothing was installed");
    }
    // Loaded afresh, because the hash and version to compare are those that the installation has
    // just recorded.
    const auto instance = TRY(context.instances.load(instance_id));
    const auto entry = std::ranges::find(instance.content, chosen->file, &InstalledContent::file);
    ItemResult result{.name = item_name(item), .source = item.source, .kind = item.kind.value_or("mod")};
    // The file name without its folder: "mods/a.jar" gives "a.jar", and a path without a slash is
    // kept whole.
    result.file =
        std::string(text::rsplit_once(chosen->file.str(), "/").value_or(text::Halves{"", chosen->file.str()}).second);
    if (entry != instance.content.end()) {
        result.sha1 = entry->sha1;
        result.version = entry->version_id;
    }
    // Equality is proven by the hash alone. An item shared without a SHA-1 is therefore "other"
    // even if the very version that it names was installed, and the reason is the one of the way
    // that found it.
    const bool same = item.sha1 && result.sha1 && text::equals_ignore_case(*item.sha1, *result.sha1);
    result.status = same ? "exact" : "other";
    if (!same) {
        result.reason = std::string(fallback_reason);
    }
    return result;
}

/// By the file's hash, then the shared version, then whichever version of the project fits the instance.
Result<ItemResult> resolve_modrinth(const InstallContext& context, std::string_view instance_id, const ShareItem& item,
                                    const KnownHashes& known)
{
    // A hash that the catalog knows settles the matter: if this installation fails, its error is
    // returned and no other version is tried.
    if (const auto* version = known_version(known.modrinth, item)) {
        const auto outcome = TRY(install_project_version(context, instance_id, version->project_id, version->id));
        return installed_result(context, instance_id, item, outcome, "hashChanged");
    }
    std::optional<ErrorInfo> failure;
    if (item.version) {
        auto project = item.id;
        // A version id alone is enough, as Modrinth tells which project it belongs to. If that
        // question fails, the error is kept, because it decides below whether another version may
        // be taken.
        if (!project) {
            auto version = modrinth_version(context.catalogs.modrinth, *item.version);
            if (version) {
                project = version->project_id;
            } else {
                failure = std::move(version).error();
            }
        }
        if (project) {
            auto outcome = install_project_version(context, instance_id, *project, item.version);
            if (outcome) {
                return installed_result(context, instance_id, item, *outcome, "hashChanged");
            }
            failure = std::move(outcome).error();
        }
    }
    // Another version is taken only if none was named or the named one is gone. After a network
    // error the shared version may still exist, so the item goes missing with that reason instead
    // of being replaced.
    if (item.id && (!failure || failure->code == ErrorCode::not_found)) {
        const auto outcome = TRY(install_project_version(context, instance_id, *item.id));
        return installed_result(context, instance_id, item, outcome, "noVersion");
    }
    if (failure) {
        return std::unexpected(std::move(*failure));
    }
    // Reached by an item that has neither id nor version. If the hash look-up itself failed, its
    // error is returned, so the report says "mrUnreachable" and not "notFound".
    if (!known.modrinth) {
        return std::unexpected(known.modrinth.error());
    }
    return ErrorInfo(ErrorCode::not_found, "Modrinth doesn't have this item");
}

/// By the file's hash, then the shared file of the entry, then whichever of its files fits the instance.
Result<ItemResult> resolve_hub(const InstallContext& context, std::string_view instance_id, const ShareItem& item,
                               const KnownHashes& known)
{
    if (const auto* version = known_version(known.hub, item)) {
        const auto outcome = TRY(install_hub_entry(context, instance_id, version->project_id, version->md5));
        return installed_result(context, instance_id, item, outcome, "hashChanged");
    }
    // Manifests of earlier launchers name the file by its version id alone, which is its MD5.
    if (const auto& md5 = item.md5 ? item.md5 : item.version; item.id && md5) {
        auto outcome = install_hub_entry(context, instance_id, *item.id, md5);
        if (outcome) {
            return installed_result(context, instance_id, item, *outcome, "hashChanged");
        }
        // As with Modrinth, only a file that is gone lets the search go on to the entry's other
        // files.
        if (outcome.error().code != ErrorCode::not_found) {
            return std::unexpected(std::move(outcome).error());
        }
    }
    if (item.id) {
        const auto outcome = TRY(install_hub_entry(context, instance_id, *item.id));
        return installed_result(context, instance_id, item, outcome, "noVersion");
    }
    if (!known.hub) {
        return std::unexpected(known.hub.error());
    }
    return ErrorInfo(ErrorCode::not_found, "not in the Korvane catalog");
}

// Reads the instance again for each item, since earlier items and their dependencies may have
// added the same file. An item without a hash is never taken for a duplicate, and neither is one
// whose instance cannot be loaded.
bool already_installed(const InstallContext& context, std::string_view instance_id, const ShareItem& item)
{
    const auto instance = context.instances.load(instance_id);
    return instance && item.sha1 && std::ranges::any_of(instance->content, [&](const InstalledContent& entry) {
               return text::equals_ignore_case(entry.sha1, *item.sha1);
           });
}

// Kind and source are checked before anything is installed, and an absent kind means "mod". Errors
// end here: they are logged and become a missing item, which is why one bad item cannot stop the
// import.
ItemResult resolve_item(const InstallContext& context, std::string_view instance_id, const ShareItem& item,
                        const KnownHashes& known)
{
    const auto kind = content_kind_from_name(item.kind.value_or("mod"));
    if (!kind || !is_shared_kind(*kind)) {
        return missing(item, "unsupportedKind");
    }
    if (item.source != "modrinth" && item.source != "hubkvn") {
        return missing(item, "unknownSource");
    }
    if (already_installed(context, instance_id, item)) {
        // Borrows the missing row for its name, source, kind and hash. The status then becomes
        // "exact", so a duplicate counts among the successes, but its file and version stay empty.
        auto result = missing(item, "duplicate");
        result.status = "exact";
        return result;
    }
    auto result = item.source == "modrinth" ? resolve_modrinth(context, instance_id, item, known)
                                            : resolve_hub(context, instance_id, item, known);
    if (!result) {
        log::line("[q7] share: item {} was not installed: {}", item_name(item), result.error().to_string());
        return missing(item, missing_reason(result.error(), item.source));
    }
    return std::move(*result);
}

// A loader id that is not known ends as vanilla, the same as no loader at all, and its version is
// dropped with it.
LoaderSpec loader_of(const ShareManifest& manifest)
{
    if (!manifest.loader) {
        return {};
    }
    const auto kind = loader_from_catalog_name(manifest.loader->id).value_or(LoaderKind::vanilla);
    if (kind == LoaderKind::vanilla) {
        return {};
    }
    return {kind, manifest.loader->version};
}

// Can return an empty name, which share_import refuses: " \x01 " loses its control character, then
// its spaces, and nothing is left.
std::string cleaned_name(std::string_view given)
{
    const auto printable = text::strip_control_chars(given);
    return std::string(text::first_chars(text::trim(printable), max_name_chars));
}

// The id becomes part of a path. Ids from outside go through normalize_rel_path first; share_job
// passes the id of the instance that it made.
fs::path report_path(AppState& app, std::string_view id)
{
    return app.paths().instance_dir(id) / report_file;
}

// A server without a name is listed under its host. A failure becomes a note and the import goes
// on; a true result from log::if_failed is the success branch here.
void add_shared_server(AppState& app, std::string_view id, const ServerRef& server, ImportReport& report)
{
    const auto address = server_address_text(server);
    const auto added = change_servers(app, id, [&](const fs::path& game) {
        return world::add_server_entry(game, server.name.value_or(server.host), address);
    });
    if (log::if_failed(added, "share: the server was not added")) {
        report.server = address;
    } else {
        report.notes.emplace_back("serverFailed");
    }
}

Result<void> make_seed_world(AppState& app, const Instance& instance, std::int64_t seed, ImportReport& report)
{
    // The game version came from the manifest and is about to become a folder name, so it is
    // normalized first. A version that fails this ends the job, unlike the failures below, which
    // become a note.
    const auto version = TRY(normalize_rel_path(instance.mc));
    const auto jar = app.paths().shared_dir() / "versions" / version.str() / (instance.mc + ".jar");
    const world::NewWorldSpec spec{
        .name = fmt::format("Shared seed {}", seed),
        .version = instance.mc,
        .seed = seed,
        .data_version = world::world_data_version(instance.mc, jar),
    };
    // A data version of 0 is taken as unknown, and no world is created for it.
    auto folder = spec.data_version == 0 ? Result<std::string>(ErrorInfo(ErrorCode::not_found, "unknown game version"))
                                         : world::create_world(app.instances().game_dir(instance.id), spec);
    if (log::if_failed(folder, "share: the seed's world was not made")) {
        report.world = std::move(*folder);
    } else {
        report.notes.emplace_back("seedFail");
    }
    return {};
}

struct Tally {
    std::int64_t exact = 0;
    std::int64_t other = 0;
    std::int64_t missing = 0;
};

// Exact is what remains after the others: of seven items with one "other" and three "missing",
// three are exact, duplicates included.
Tally tally_of(const std::vector<ItemResult>& items)
{
    const auto count = [&](std::string_view status) { return std::ranges::count(items, status, &ItemResult::status); };
    const auto other = count("other");
    const auto missing = count("missing");
    return {.exact = std::ssize(items) - other - missing, .other = other, .missing = missing};
}

Notes job_notes(const Instance& instance, const std::vector<ItemResult>& items, const Tally& tally)
{
    Notes notes{"instance:" + instance.id, fmt::format("shareOk:{}", tally.exact),
                fmt::format("shareOther:{}", tally.other), fmt::format("shareMissing:{}", tally.missing)};
    for (const auto& item : items) {
        if (item.status == "missing") {
            notes.push_back("missing:" + item.name);
        }
    }
    return notes;
}

Result<Notes> share_job(AppState& app, const Job& job, const std::string& code, const std::string& name)
{
    // Fetched before anything is created, so a code that the catalog refuses leaves no instance
    // behind.
    const auto manifest = TRY(fetch_share(catalogs(app).hub, code)).manifest;
    auto draft = new_instance("", name, manifest.mc);
    draft.loader = loader_of(manifest);
    const auto created = TRY(app.instances().create(std::move(draft)));
    TRY(app.settings().select_instance(created.id));
    const auto instance = TRY(ensure_instance_installed(app, created.id, job.progress));

    ImportReport report{
        .code = code, .items = resolve_share_manifest(app, job, instance.id, manifest), .seed = manifest.seed};
    if (manifest.server) {
        add_shared_server(app, instance.id, *manifest.server, report);
    }
    // Seed text that is no 64-bit number makes no world, though the report still holds the text.
    if (const auto seed = manifest.seed ? parse_seed(*manifest.seed) : std::nullopt) {
        TRY(make_seed_world(app, instance, *seed, report));
    }
    log::if_failed(os::write_json_file(report_path(app, instance.id), report), "share: the report was not written");

    const auto tally = tally_of(report.items);
    log::line("[q7] chia sẻ: nhận mã {} ⇒ instance {}: {} đúng bản, {} bản khác, {} không tìm được", code, instance.id,
              tally.exact, tally.other, tally.missing);
    return job_notes(instance, report.items, tally);
}

} // namespace

// One context and one round of hash questions serve the whole manifest. The items must run in
// turn, because already_installed relies on what earlier ones have recorded.
std::vector<ItemResult> resolve_share_manifest(AppState& app, const Job& job, std::string_view instance_id,
                                               const ShareManifest& manifest)
{
    const auto context = install_context(app, job.progress);
    const auto known = ask_hashes(context.catalogs, manifest);
    std::vector<ItemResult> results;
    results.reserve(manifest.content.size());
    for (const auto& item : manifest.content) {
        results.push_back(resolve_item(context, instance_id, item, known));
    }
    return results;
}

Result<JobId> share_import(AppState& app, std::string_view code, std::string_view name)
{
    auto parsed = parse_share_code(code);
    if (!parsed) {
        return ErrorInfo::refusal("badCode", "that doesn't look like a share code");
    }
    auto cleaned = cleaned_name(name);
    if (cleaned.empty()) {
        return ErrorInfo::refusal("badName", "instance name must be 1–64 characters");
    }
    // The job runs on its own copies of code and name but refers to `app`, which must outlive it.
    // `cleaned` is copied, not moved, because the task's description uses it in the same call.
    return app.jobs().spawn_task(
        {TaskKind::share, std::nullopt, cleaned},
        [&app, code = std::move(*parsed), name = cleaned](const Job& job) { return share_job(app, job, code, name); });
}

// An unsafe id, an absent report and one that cannot be read all give nothing; the caller cannot
// tell them apart.
std::optional<ImportReport> share_import_report(AppState& app, std::string_view id)
{
    const auto checked = normalize_rel_path(id);
    if (!checked) {
        return std::nullopt;
    }
    auto report = os::read_json_file<ImportReport>(report_path(app, checked->str()));
    return report ? std::optional(std::move(*report)) : std::nullopt;
}

// An unsafe id is an error, but the result of the removal is not looked at, so dismissing twice
// succeeds.
Result<void> share_import_dismiss(AppState& app, std::string_view id)
{
    const auto checked = TRY(normalize_rel_path(id));
    (void)os::remove_file_if_exists(report_path(app, checked.str()));
    return {};
}

} // namespace q7::app
