/*
 * Checks an instance's files again and replaces damaged ones. A call to start_repair_job queues a
 * job in which run_repair brings the install up to date, repair_instance_files does the checking,
 * and repair_notes turns its counts into the job's notes. The game version comes first, then the
 * content, for which the repair calls back into fetch_download whenever it needs a fresh copy.
 * That method tries several download sources in turn and leaves the file in the object store's
 * temporary directory.
 */
#include "app/diag/repair_job.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/play/install_job.hpp"
#include "q7-base/text.hpp"
#include "q7-content/catalogs.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/install/fetch.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-diag/repair.hpp"
#include "q7-loader/install.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-net/download.hpp"
#include "q7-store/instances.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace q7::app {

namespace {

/// The catalog's download of an entry installed from it, whose version id names the file.
std::optional<net::FileSpec> from_catalog(AppState& app, const InstalledContent& entry)
{
    // An empty result is no error here: it sends fetch_download on to its next source.
    if (entry.source != ContentSource::hubkvn || !entry.version_id || !content::is_hub_file_id(*entry.version_id)) {
        return std::nullopt;
    }
    // The lower-case digest is also the file's path below the temporary directory, so it has to
    // pass as a relative path. One that does not ends the catalog route.
    auto path = normalize_rel_path(text::to_lower(entry.sha1));
    if (!path) {
        return std::nullopt;
    }
    auto spec = content::download_hub_file(catalogs(app).hub, *entry.version_id,
                                           {.path = std::move(*path), .hashes = {.sha1 = text::to_lower(entry.sha1)}});
    // A refusal by the catalog is dropped with its error, so that Modrinth still gets its turn.
    return spec ? std::optional(std::move(*spec)) : std::nullopt;
}

/// A download of the entry's file: from the catalog when it came from there, else from its own Modrinth version when
/// it names one, else from Modrinth's lookup by digest.
Result<fs::path> fetch_download(AppState& app, const InstalledContent& entry)
{
    const auto& modrinth = catalogs(app).modrinth;
    std::optional<net::FileSpec> spec = from_catalog(app, entry);
    // An entry from another source can carry a version id too, but that id is not Modrinth's to
    // look up. Such an entry goes straight to the lookup by digest.
    const bool own_version = entry.source == ContentSource::modrinth || entry.source == ContentSource::local;
    if (!spec && own_version && entry.version_id) {
        // A failed lookup falls through to the digest below, while an error from
        // modrinth_file_spec ends the whole fetch.
        if (const auto version = content::modrinth_version(modrinth, *entry.version_id)) {
            spec = TRY(diag::modrinth_file_spec(*version, entry.sha1));
        }
    }
    if (!spec) {
        if (const auto versions = content::modrinth_versions_by_hash(modrinth, {text::to_lower(entry.sha1)})) {
            for (const auto& [hash, version] : *versions) {
                // The first version that yields a download wins, and the rest are passed over.
                if (!spec) {
                    spec = TRY(diag::modrinth_file_spec(version, entry.sha1));
                }
            }
        }
    }
    if (!spec) {
        return ErrorInfo(ErrorCode::not_found, "no download for this file").with_detail("file", entry.file.str());
    }
    const auto& tmp = app.objects().tmp_dir();
    TRY(net::download_file(app.http(), *spec, tmp));
    // The download lands under the path its spec names, which for a catalog file is the digest.
    return tmp / spec->path;
}

Notes repair_notes(const FullRepair& repair)
{
    const auto& content = repair.content;
    // Of the two content counts the larger is taken, not the sum, since one damaged file can
    // appear in both. With 2 version files fetched, 3 content files fixed and 1 object repaired,
    // the note is "fixed:5".
    Notes notes{
        fmt::format("checked:{}", content.content_checked + repair.version_checked),
        fmt::format("fixed:{}", repair.version_fetched + std::max(content.content_fixed, content.objects_repaired)),
        fmt::format("store:{}", content.objects_repaired),
    };
    // Two damaged files of one instance give one "affected:" note, and the set puts the names in
    // order.
    std::set<std::string> affected;
    for (const auto& file : content.affected) {
        affected.insert(file.instance_name);
    }
    for (const auto& name : affected) {
        notes.push_back("affected:" + name);
    }
    for (const auto& file : content.not_repaired) {
        notes.push_back("unrepaired:" + file);
    }
    return notes;
}

Result<Notes> run_repair(AppState& app, const Job& job, const std::string& id)
{
    // Installing first means the repair works on an instance whose game version is in place, and
    // it returns the instance as it stands after that.
    const auto instance = TRY(ensure_instance_installed(app, id, job.progress));
    return repair_notes(TRY(repair_instance_files(app, instance, job.progress)));
}

} // namespace

Result<FullRepair> repair_instance_files(AppState& app, const Instance& instance, const ProgressReporter& progress)
{
    const auto version_id = TRY(loader::launch_version_id(app.paths(), instance));
    // With full_check the install looks at files already present too, so its fetched counts are
    // the number of version files that had to be replaced.
    const auto installed = TRY(install_game_version(app, version_id, {.progress = progress, .full_check = true}));
    FullRepair repair{
        .version_checked = installed.libraries.total + installed.assets.total,
        .version_fetched = installed.libraries.fetched + installed.assets.fetched,
    };
    // The other instances are needed because a damaged object in the store may be shared with
    // them. If they cannot be loaded, the repair ends before it touches content.
    const auto all = TRY(app.instances().load_all());
    repair.content = TRY(diag::repair_content({
        .paths = app.paths(),
        .store = app.objects(),
        .instance = instance,
        .instances = all.instances,
        .fetch = [&app](const InstalledContent& entry) { return fetch_download(app, entry); },
    }));
    const auto& content = repair.content;
    // Failure is reported when something stayed broken and nothing was mended. With one file fixed
    // and two not, the repair succeeds and the two become "unrepaired:" notes.
    if (!content.not_repaired.empty() && content.content_fixed == 0 && repair.version_fetched == 0 &&
        content.objects_repaired == 0) {
        return ErrorInfo(ErrorCode::not_found, "some files could not be repaired (no download source)")
            .with_detail("files", text::join(content.not_repaired, ", "))
            .with_detail("reason", "repairNoSource");
    }
    return repair;
}

Result<JobId> start_repair_job(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(normalize_rel_path(raw_id)).str();
    JobSpec spec{.kind = TaskKind::repair, .instance = id, .title = app.instances().name_or_id(id)};
    // The id is captured as a string of its own, because the job can run after the caller's view
    // has gone.
    return app.jobs().spawn_task(std::move(spec), [&app, id](const Job& job) { return run_repair(app, job, id); });
}

} // namespace q7::app
