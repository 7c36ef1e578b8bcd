/*
 * Searches plugin catalogs, and installs, lists and removes the plugins of a server, as commands
 * registered at the end. An install runs as a job: it turns one search hit into download
 * candidates, tries them in turn under a temporary name, and enters the first that fits into the
 * server's record. Installed plugins are thus known from two places, the record and the `plugins`
 * folder; installing and removing change both, and listing merges them. Changes to the record load
 * it afresh under `lock_server_record`, which is not held during downloads.
 */
#include "app/servers/server_plugins.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/servers/running_servers.hpp"
#include "app/servers/server_context.hpp"
#include "app/servers/server_jobs.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/download.hpp"
#include "q7-net/get.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-server/plugins.hpp"
#include "q7-server/server_store.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {

namespace {

using server::InstalledPlugin;
using server::PluginCandidate;
using server::PluginHit;

// Counts the candidates looked at, including those skipped for their URL, so one install makes at
// most six downloads.
constexpr std::size_t tried_candidates = 6;

/// A relay path of the source service, or a full URL for a catalog asked directly.
Result<std::string> catalog_get(AppState& app, const std::string& url)
{
    if (url.starts_with('/')) {
        return server::source_get(source_context(app), url);
    }
    return net::get_with_retry(app.http(), {url});
}

// A body that is no JSON becomes an error that names the URL it came from.
Result<json::Value> catalog_json(AppState& app, const std::string& url)
{
    const auto body = TRY(catalog_get(app, url));
    auto tree = json::parse_tree(body);
    if (!tree) {
        return std::unexpected(ErrorInfo::from_json(tree.error().message, url));
    }
    return std::move(*tree);
}

// The server's software and game version go into the search, so hits depend on the server and not
// just on `q`. A disabled source gives an empty list instead of an error.
Result<std::vector<PluginHit>> host_plugin_search(AppState& app, std::string_view id, std::string_view source,
                                                  std::string_view q)
{
    const auto record = TRY(server::load_server(app.paths(), id));
    const auto url = TRY(server::plugin_search_url(source, record.software, record.mc, q, ""));
    const auto off = server::disabled_sources(source_context(app));
    if (std::ranges::count(off, source) > 0) {
        return std::vector<PluginHit>{};
    }
    auto answer = catalog_json(app, url);
    // A 404 from the catalog counts as no hits. Other errors stay in `answer` and are returned by
    // the `TRY` below.
    if (!answer && answer.error().detail("status") == "404") {
        return std::vector<PluginHit>{};
    }
    return server::read_plugin_hits(*enum_from<ContentSource>(source), TRY(std::move(answer)));
}

// Both details are for the caller: `reason` tells why the launcher cannot install the plugin, and
// `url` is the page where the player can get it.
ErrorInfo only_on_page(std::string_view reason, const std::string& url)
{
    return ErrorInfo(ErrorCode::unsupported, "this plugin can only be downloaded on its own page")
        .with_detail("reason", std::string(reason))
        .with_detail("url", url);
}

Result<std::vector<PluginCandidate>> spiget_candidates(AppState& app, const PluginHit& hit)
{
    // The id arrives with the command's hit and is put into two URL paths, so a character other
    // than a digit is refused before a request is made.
    if (!std::ranges::all_of(hit.id, [](char c) { return c >= '0' && c <= '9'; })) {
        return ErrorInfo(ErrorCode::other, "bad Spiget id");
    }
    const auto answer = TRY(catalog_json(app, "/spiget/resources/" + hit.id));
    const auto* external = answer.is_object() ? answer.find("external") : nullptr;
    const auto* premium = answer.is_object() ? answer.find("premium") : nullptr;
    // The two flags are read differently: `external` must be present and false, so a missing or
    // non-boolean value refuses the plugin, while `premium` refuses it only when it is true.
    if (external == nullptr || external->boolean() != false || (premium && premium->boolean() == true)) {
        return only_on_page("external", hit.page_url);
    }
    std::optional<std::string> version_id;
    // The id is kept as its compact JSON text, so the number 4821 becomes "4821". Without a
    // version the candidate simply has no version id.
    if (const auto* version = answer.find("version"); version && version->find("id")) {
        json::Writer writer(json::Layout::compact);
        writer.value(*version->find("id"));
        version_id = std::move(writer).take();
    }
    return std::vector<PluginCandidate>{{.url = fmt::format("{}/resources/{}/download", endpoints::spiget_api, hit.id),
                                         .file_name = server::sanitize_plugin_name(hit.name) + ".jar",
                                         .version_id = std::move(version_id)}};
}

// Spiget gives a single candidate for its current download; the other sources answer a list for
// the server's software and game version, which may be empty.
Result<std::vector<PluginCandidate>> plugin_candidates(AppState& app, const server::ServerInst& record,
                                                       const PluginHit& hit)
{
    if (hit.source == ContentSource::spiget) {
        return spiget_candidates(app, hit);
    }
    const auto url = TRY(server::plugin_versions_url(hit, record.software, record.mc, ""));
    return server::read_plugin_candidates(hit.source, record.software, TRY(catalog_json(app, url)));
}

/// Downloads under a part name of its own and checks it there, so that a jar that fails leaves the one in place
/// intact, and what a killed launcher was checking goes at the next start. Answers the Java major that the plugin
/// needs above the server's, or nothing once the jar is in place.
Result<std::optional<std::uint32_t>> fetch_checked(AppState& app, const Job& job, const server::ServerInst& record,
                                                   const fs::path& dir, const PluginCandidate& candidate,
                                                   const RelPath& path)
{
    // The part name sits beside the final one in `plugins`, so the later rename stays within one
    // folder and needs no copying.
    const auto checking = TRY(normalize_rel_path(fmt::format("{}.{}", path.str(), os::part_name_end())));
    const auto temporary = join_rel_path(dir, checking);
    ScopeExit remove_temporary([&] { (void)os::remove_file_if_exists(temporary); });
    TRY(net::download_file(app.http(),
                           {.urls = {candidate.url},
                            .path = checking,
                            .hashes = {.sha1 = candidate.sha1, .sha512 = candidate.sha512, .sha256 = candidate.sha256}},
                           dir, job.progress));
    TRY(server::check_plugin_jar(temporary));
    // A plugin that needs Java 21 on a server with Java 17 answers 21, and its download is
    // removed. One that needs 17 or less, or whose need is not known, goes on to the rename.
    if (const auto java = server::plugin_required_java(temporary); java && *java > record.java_major) {
        return java;
    }
    TRY(os::rename_path(temporary, join_rel_path(dir, path)));
    // Dismissed only after the rename worked; a rename that fails still has its temporary file
    // cleaned up.
    remove_temporary.dismiss();
    return std::optional<std::uint32_t>{};
}

// Loads the record again instead of taking the one from the start of the install, since others may
// have changed it during the download.
Result<void> record_plugin(AppState& app, const std::string& id, const fs::path& dir, InstalledPlugin plugin,
                           const PluginHit& hit)
{
    const auto held = TRY(lock_server_record(app, id));
    auto record = TRY(server::load_server(app.paths(), id));
    std::vector<std::string> replaced;
    // Drops the project's earlier entry, and also an entry of another project with the same file
    // name, because its jar was just overwritten. Going from A-1.jar to A-2.jar puts A-1.jar on
    // the list of files to delete; an update that keeps its file name puts nothing there.
    std::erase_if(record.plugins, [&](const InstalledPlugin& old) {
        const bool same_project = old.source == hit.source && old.project_id == hit.id;
        if (same_project && old.file != plugin.file) {
            replaced.push_back(old.file);
        }
        return same_project || old.file == plugin.file;
    });
    record.plugins.push_back(std::move(plugin));
    // Saved before the old jars are deleted, so if saving fails, the files that the old record
    // names are still there.
    TRY(server::save_server(app.paths(), record));
    for (const auto& file : replaced) {
        // A file that another entry still names is kept. A deletion that fails does not fail the
        // install; the jar left behind then shows up in `host_plugins` as a local one.
        if (std::ranges::none_of(record.plugins, [&](const InstalledPlugin& kept) { return kept.file == file; })) {
            if (const auto path = normalize_rel_path("plugins/" + file)) {
                (void)os::remove_file_if_exists(join_rel_path(dir, *path));
            }
        }
    }
    return {};
}

// The record loaded here serves to choose candidates and compare Java versions; `record_plugin`
// does the writing on a fresh copy.
Result<Notes> install_plugin(AppState& app, const Job& job, const std::string& id, const PluginHit& hit)
{
    const auto record = TRY(server::load_server(app.paths(), id));
    if (!hit.installable) {
        return only_on_page(hit.why.value_or(""), hit.page_url);
    }
    if (hit.source != ContentSource::modrinth && hit.source != ContentSource::hangar &&
        hit.source != ContentSource::spiget) {
        return ErrorInfo(ErrorCode::unsupported, "this source cannot install plugins")
            .with_detail("source", server::source_display_name(hit.source));
    }
    const auto candidates = TRY(plugin_candidates(app, record, hit));
    if (candidates.empty()) {
        return ErrorInfo(ErrorCode::not_found, "no downloadable version of this plugin for this server version")
            .with_detail("plugin", hit.name)
            .with_detail("mc", record.mc);
    }
    const auto dir = TRY(server::server_dir(app.paths(), id));
    std::uint32_t need_java = 0;
    for (const auto& candidate : std::span(candidates).first(std::min(candidates.size(), tried_candidates))) {
        if (candidate.url.size() < 8 || !candidate.url.starts_with("https://")) {
            continue;
        }
        // The ending is compared without case, so "Tool.JAR" keeps its name. A file with another
        // ending, such as "Tool.zip", is named after the plugin instead.
        const auto name = text::to_lower(candidate.file_name).ends_with(".jar")
                              ? candidate.file_name
                              : server::sanitize_plugin_name(hit.name) + ".jar";
        const auto file = server::plugin_file_name(name);
        const auto path = TRY(normalize_rel_path("plugins/" + file));
        // Only a need for newer Java moves on to the next candidate. A failed download or a jar
        // that fails its check ends the install with that error.
        if (const auto java = TRY(fetch_checked(app, job, record, dir, candidate, path))) {
            need_java = std::max(need_java, *java);
            continue;
        }
        const auto target = join_rel_path(dir, path);
        // The SHA-1 for the record is taken from the jar in place, since a candidate may come
        // without one.
        const auto bytes = TRY(os::read_file(target));
        TRY(record_plugin(app, id, dir,
                          {.source = hit.source,
                           .project_id = hit.id,
                           .version_id = candidate.version_id,
                           .name = hit.name,
                           .version = candidate.version_name,
                           .file = file,
                           .sha256 = candidate.sha256,
                           .sha1 = digest_hex(Algorithm::sha1, bytes),
                           .page_url = hit.page_url},
                          hit));
        return Notes{};
    }
    // Reached when no candidate was installed. If at least one was turned down for its Java, the
    // error names the highest major seen: after 17 and 21 on a server with Java 11 it says 21.
    // Otherwise they were all skipped for their URL.
    if (need_java > 0) {
        return ErrorInfo(ErrorCode::unsupported,
                         fmt::format("this plugin needs Java {}, but this server runs on Java {}", need_java,
                                     record.java_major))
            .with_detail("reason", "pluginJava")
            .with_detail("needJava", need_java)
            .with_detail("serverJava", record.java_major)
            .with_detail("plugin", hit.name);
    }
    return ErrorInfo(ErrorCode::not_found, "no downloadable version of this plugin for this server version")
        .with_detail("plugin", hit.name)
        .with_detail("mc", record.mc);
}

Result<JobId> host_plugin_install(AppState& app, std::string id, PluginHit hit)
{
    auto title = hit.name;
    return app.jobs().spawn_task(
        {.kind = TaskKind::content, .title = std::move(title)},
        [&app, id = std::move(id), hit = std::move(hit)](const Job& job) { return install_plugin(app, job, id, hit); });
}

// Starts from the record's plugins, adds jars in the folder that no entry names as local ones,
// then drops entries whose file is gone. The result is only answered, not saved, so a jar deleted
// by hand leaves the list but stays in the record.
Result<std::vector<InstalledPlugin>> host_plugins(AppState& app, std::string_view id)
{
    auto plugins = TRY(server::load_server(app.paths(), id)).plugins;
    const auto folder = TRY(server::server_dir(app.paths(), id)) / "plugins";
    // With the error code, a `plugins` folder that does not exist yet reads as empty instead of
    // throwing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto name = text::to_valid_utf8(entry.path().filename().native());
        const auto lower = text::to_lower(name);
        if (lower.size() < 4 || !lower.ends_with(".jar") ||
            std::ranges::any_of(plugins, [&](const InstalledPlugin& plugin) { return plugin.file == name; })) {
            continue;
        }
        auto stem = std::string_view(name);
        // Repeated endings all go, so "Map.jar.jar" is shown as "Map", while `file` keeps the full
        // name for later removal.
        while (stem.ends_with(".jar")) {
            stem.remove_suffix(4);
        }
        plugins.push_back({.source = ContentSource::local, .name = std::string(stem), .file = name});
    }
    std::erase_if(plugins, [&](const InstalledPlugin& plugin) {
        const auto path = normalize_rel_path(plugin.file);
        return !path || !fs::exists(join_rel_path(folder, *path), error);
    });
    return plugins;
}

// The file goes first: if it cannot be deleted, the record stays as it was, and if saving fails,
// `host_plugins` leaves out the entry whose jar is gone. A local jar has no entry, so for it only
// the file changes.
Result<server::ServerInst> host_plugin_remove(AppState& app, std::string_view id, std::string_view file)
{
    const auto held = TRY(lock_server_record(app, id));
    auto record = TRY(server::load_server(app.paths(), id));
    const auto path = TRY(normalize_rel_path(fmt::format("plugins/{}", file)));
    TRY(os::remove_file_if_exists(join_rel_path(TRY(server::server_dir(app.paths(), id)), path)));
    std::erase_if(record.plugins, [&](const InstalledPlugin& plugin) { return plugin.file == file; });
    TRY(server::save_server(app.paths(), record));
    return record;
}

} // namespace

void register_plugin_commands(Commands& commands)
{
    // The names in braces stand for the function's arguments after `app`, in the same order, so
    // the two must be changed together.
    commands.async("host_plugin_search", host_plugin_search, {"id", "source", "q"});
    commands.async("host_plugin_install", host_plugin_install, {"id", "hit"});
    commands.async("host_plugins", host_plugins, {"id"});
    commands.async("host_plugin_remove", host_plugin_remove, {"id", "file"}).writes_data();
}

} // namespace q7::app
