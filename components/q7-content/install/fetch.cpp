/*
 * Brings files into the object store from direct addresses, a gateway or download tickets.
 * download_content_files and fetch_versions both build a list of Wanted, which check_store claims
 * and compares with the store, and end in download_located, which fetches what is still marked as
 * located. In between, fetch_versions finds addresses through locate_all and looks up blocked
 * files by hash, on Modrinth first and then in the hub. The state of each Wanted decides which
 * steps act on it, and its index stays that of the input.
 */
#include "q7-content/install/fetch.hpp"

#include "q7-base/threads.hpp"
#include "q7-content/curseforge/download.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/lists.hpp"
#include "q7-content/modrinth/api.hpp"
#include "q7-os/tree.hpp"

namespace q7::content {
namespace {

/// How many tickets and gateway downloads are asked for at once.
constexpr std::size_t parallel_requests = 4;

/// One file on its way into the store.
struct Wanted {
    // A file starts as located. A stored one needs no further step, and a blocked one becomes
    // located if a catalog lookup finds the same bytes elsewhere.
    enum class State {
        stored,
        located, ///< `file.urls` lead to it.
        blocked,
    };

    net::FileSpec file;
    Sha1 sha1;
    State state = State::located;
    // Where the file really comes from, as fetch_versions reports it. It starts as the version's
    // own source and changes when a lookup finds the file in another catalog.
    ContentSource source = ContentSource::local;
};

/// Notes the object as the job's when it is the one that wrote it.
Result<void> place_in_store(const InstallContext& context, const Sha1& sha1, const fs::path& copy)
{
    if (TRY(context.objects.place_checked(sha1, copy, store::GoodCopy::temporary)) != store::PlaceMode::found) {
        // Behind a lock because locate_all can get here from several threads at once.
        context.brought->lock()->push_back(sha1.str());
    }
    return {};
}

Result<std::vector<Wanted>> check_store(const InstallContext& context, std::vector<Wanted> wanted)
{
    // All hashes are checked before the first claim or request, so one file without a SHA-1 fails
    // the whole batch early.
    for (auto& one : wanted) {
        one.sha1 = TRY(sha1_of(one.file));
    }
    const auto& quit = context.catalogs.http.quit_token();
    parallel_for(wanted.size(), processor_count(), [&](std::size_t index) {
        auto& one = wanted[index];
        // Before looking, so that what is found, or fetched later, stays until the install has linked it.
        context.claims->claim(one.sha1);
        // After a request to stop, the remaining files are not read and stay located, as though
        // they were missing. Each call touches only its own element, so the list needs no lock.
        if (!quit.stop_requested() && context.objects.verify(one.sha1, one.file.size).ok()) {
            one.state = Wanted::State::stored;
        }
    });
    return wanted;
}

Result<std::uint64_t> download_located(const InstallContext& context, const std::vector<Wanted>& wanted)
{
    // Keyed by SHA-1, so that files with the same bytes are downloaded once, with the spec of the
    // last one.
    std::map<Sha1, net::FileSpec> missing;
    for (const auto& one : wanted) {
        if (one.state == Wanted::State::located) {
            auto& file = missing[one.sha1] = one.file;
            // A folder for each hash keeps two different files with the same name, say two called
            // a.jar, from overwriting each other in the scratch folder.
            file.path = RelPath::trusted(one.sha1.str()) / RelPath::trusted(one.file.path.file_name());
        }
    }
    if (missing.empty()) {
        return 0;
    }
    std::vector<net::FileSpec> files;
    std::ranges::transform(missing, std::back_inserter(files), [](const auto& entry) { return entry.second; });

    const auto scratch = TRY(os::ScratchDir::create(context.objects.tmp_dir(), "content-"));
    // The result is not unwrapped yet: even if some downloads failed, those that arrived go into
    // the store first, and a later attempt finds them there.
    const auto downloaded = net::download_files(context.catalogs.http, files, scratch.path(), context.progress);
    for (const auto& [sha1, file] : missing) {
        const auto arrived = scratch.path() / file.path;
        if (os::is_file(arrived) && !context.catalogs.http.quit_token().stop_requested()) {
            TRY(place_in_store(context, sha1, arrived));
        }
    }
    // Checked before the download's own result, so that a stop is reported as a stop and not as
    // whatever error it caused.
    if (context.catalogs.http.quit_token().stop_requested()) {
        return ErrorInfo::stopped();
    }
    return TRY(downloaded).bytes;
}

// Ends in one of three ways: a refusal marks the file as blocked and is no error, a redirect only
// fills in the address and leaves the download to download_located, and a file sent directly is
// placed in the store at once.
Result<void> ask_gateway(const InstallContext& context, std::uint32_t file_id, Wanted& wanted)
{
    const auto scratch = TRY(os::ScratchDir::create(context.objects.tmp_dir(), "gateway-"));
    const auto target = scratch.path() / wanted.file.path;
    auto answer = cf_download(context.catalogs.curseforge, file_id, wanted.file.size.value_or(0), target);
    if (!answer && answer.error().reason() == "cfBlocked") {
        wanted.state = Wanted::State::blocked;
        return {};
    }
    const auto result = TRY(std::move(answer));
    if (const auto* redirect = std::get_if<CfRedirect>(&result)) {
        wanted.file.urls = {redirect->url};
        return {};
    }
    TRY(place_in_store(context, wanted.sha1, target));
    wanted.state = Wanted::State::stored;
    return {};
}

Result<void> locate(const InstallContext& context, const InstallVersion& version, Wanted& wanted)
{
    // Spares files that are in the store a request to the gateway or for a ticket.
    if (wanted.state == Wanted::State::stored) {
        return {};
    }
    switch (version.access) {
    case Access::direct:
        break;
    case Access::gateway:
        return ask_gateway(context, parse_cf_id(version.version_id).value_or(0), wanted);
    case Access::blocked:
        wanted.state = Wanted::State::blocked;
        break;
    case Access::ticket:
        // The state stays located, now with the ticket's address, so download_located picks the
        // file up.
        wanted.file = TRY(download_hub_file(context.catalogs.hub, version.version_id, wanted.file));
        break;
    }
    return {};
}

Result<void> locate_all(const InstallContext& context, std::span<const InstallVersion> versions,
                        std::vector<Wanted>& wanted)
{
    // Once an error is noted, files not yet begun are skipped, while requests under way still
    // finish. If several fail, the last one to be noted is returned. `versions` and `wanted` must
    // have the same order and length.
    Guarded<Result<void>> outcome;
    parallel_for(wanted.size(), parallel_requests, [&](std::size_t index) {
        if (!outcome.copy()) {
            return;
        }
        if (auto located = locate(context, versions[index], wanted[index]); !located) {
            *outcome.lock() = std::move(located);
        }
    });
    return outcome.copy();
}

// Worked out afresh for each lookup, so the hub is asked only for what Modrinth didn't have.
std::vector<std::string> blocked_sha1s(const std::vector<Wanted>& wanted)
{
    std::vector<std::string> sha1s;
    for (const auto& one : wanted) {
        if (one.state == Wanted::State::blocked) {
            sha1s.push_back(one.sha1.str());
        }
    }
    return sha1s;
}

void find_blocked_on_modrinth(const ModrinthClient& modrinth, std::vector<Wanted>& wanted)
{
    // A failed lookup counts as nothing found: the files stay blocked, and the rest of the batch
    // goes on.
    const auto known = modrinth_versions_by_hash(modrinth, blocked_sha1s(wanted)).value_or(MrVersionsByHash());
    for (auto& one : wanted) {
        const auto* version = value_at(known, one.sha1.str());
        // A version can have several files, so the one with this SHA-1 is picked out rather than
        // the main one.
        if (const auto* twin = version ? version->file_with_sha1(one.sha1.str()) : nullptr) {
            one.file.urls = {twin->url};
            one.state = Wanted::State::located;
            one.source = ContentSource::modrinth;
        }
    }
}

void find_blocked_in_hub(const HubClient& hub, std::vector<Wanted>& wanted)
{
    const auto known = lookup_catalog_files(hub, blocked_sha1s(wanted)).value_or(HubVersionsByHash());
    for (auto& one : wanted) {
        const auto* twin = value_at(known, one.sha1.str());
        if (!twin) {
            continue;
        }
        // If the ticket is refused or contradicts the file, the file simply stays blocked.
        if (auto ticketed = download_hub_file(hub, twin->md5, one.file)) {
            one.file = std::move(*ticketed);
            one.state = Wanted::State::located;
            one.source = ContentSource::hubkvn;
        }
    }
}

} // namespace

Result<std::uint64_t> download_content_files(const InstallContext& context, std::span<const net::FileSpec> files)
{
    std::vector<Wanted> wanted;
    for (const auto& file : files) {
        wanted.push_back({.file = file});
    }
    return download_located(context, TRY(check_store(context, std::move(wanted))));
}

Result<std::vector<std::optional<ContentSource>>> fetch_versions(const InstallContext& context,
                                                                 std::span<const InstallVersion> versions)
{
    std::vector<Wanted> wanted;
    for (const auto& version : versions) {
        wanted.push_back({.file = version.file, .source = version.project.source});
    }
    // Has to come before locate_all, which skips what is marked as stored.
    wanted = TRY(check_store(context, std::move(wanted)));
    TRY(locate_all(context, versions, wanted));
    find_blocked_on_modrinth(context.catalogs.modrinth, wanted);
    find_blocked_in_hub(context.catalogs.hub, wanted);
    TRY(download_located(context, wanted));

    std::vector<std::optional<ContentSource>> sources;
    sources.reserve(wanted.size());
    for (const auto& one : wanted) {
        sources.push_back(one.state == Wanted::State::blocked ? std::nullopt : std::optional(one.source));
    }
    return sources;
}

Result<net::FileSpec> download_hub_file(const HubClient& client, std::string_view md5, net::FileSpec file)
{
    const auto ticket = TRY(fetch_download_ticket(client, md5));
    const net::Hashes promised{.sha1 = ticket.sha1, .sha512 = ticket.sha512, .md5 = ticket.md5};
    // Sizes are compared only when both are known: 1000 against 1200 is refused, while 1000
    // against an unknown size passes.
    if (!file.hashes.agrees_with(promised) || (file.size && ticket.size && file.size != ticket.size)) {
        return ErrorInfo(ErrorCode::hash_mismatch, "download ticket doesn't match the catalog's file")
            .with_detail("md5", md5);
    }
    file.urls = {ticket.url};
    // What was known of the file takes precedence, and the ticket only fills the gap.
    file.size = file.size ? file.size : ticket.size;
    file.hashes.complete_from(promised);
    return file;
}

} // namespace q7::content
