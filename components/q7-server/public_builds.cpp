/*
 * Finds which game versions a server software supports and which file to fetch for one of them, by
 * asking the public services directly. public_versions and public_build both choose a function by
 * the software's source. For a build, build_of gets what that source knows, and public_build then
 * fills in the fields left empty. The result is a jar that runs as it is, an installer with its
 * arguments, or BuildTools with its arguments. A digest comes either in the Build itself or as the
 * address of a SHA-1 file beside the download.
 */
#include "q7-server/public_builds.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/forge/maven_versions.hpp"
#include "q7-loader/versions.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-meta/versions.hpp"
#include "q7-net/get.hpp"
#include "q7-net/request.hpp"
#include "q7-server/project_builds.hpp"
#include "q7-server/public_service.hpp"
#include "q7-server/software.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace q7::server {

namespace {

using Versions = std::vector<std::string>;

// These are sources, not software names. Each needs a branch in build_of, except the two Forge
// ones, which take its final return. A name added here without a branch would be handled as
// NeoForge.
constexpr std::array<std::string_view, 8> built_here{"vanilla", "paper",    "purpur", "fabric",
                                                     "quilt",   "neoforge", "forge",  "spigot"};

struct PaperVersionId {
    std::string id;
};
Q7_RECORD(PaperVersionId, id);

// A version that comes without a list of builds gets an empty one, and paper_versions then leaves
// it out.
struct PaperVersion {
    PaperVersionId version;
    std::vector<std::uint64_t> builds;
};
Q7_RECORD(PaperVersion, version, (builds, defaulted));

struct PaperVersions {
    std::vector<PaperVersion> versions;
};
Q7_RECORD(PaperVersions, versions);

struct PaperChecksums {
    std::optional<std::string> sha256;
};
Q7_RECORD(PaperChecksums, sha256);

struct PaperDownload {
    std::string name;
    PaperChecksums checksums;
    std::optional<std::uint64_t> size;
    std::string url;
};
Q7_RECORD(PaperDownload, name, (checksums, defaulted), size, url);

// The downloads are keyed by their role, and paper_build takes the one under "server:default".
struct PaperBuild {
    std::uint64_t id = 0;
    std::string channel;
    std::map<std::string, PaperDownload> downloads;
};
Q7_RECORD(PaperBuild, id, (channel, defaulted), downloads);

struct PurpurVersions {
    std::vector<std::string> versions;
};
Q7_RECORD(PurpurVersions, versions);

// The build is kept as text because it is only put into addresses and names, not counted with.
struct PurpurBuild {
    std::string build;
    std::optional<std::string> md5;
};
Q7_RECORD(PurpurBuild, build, md5);

/// A game version or an installer in the lists of the Fabric family's services.
struct MetaEntry {
    std::string version;
    // Optional because a missing mark differs from false: pick_installer takes an entry without
    // one as stable.
    std::optional<bool> stable;
};
Q7_RECORD(MetaEntry, version, stable);

struct JenkinsFingerprint {
    std::string file_name;
    std::string hash;
};
Q7_RECORD(JenkinsFingerprint, file_name, hash);

struct JenkinsBuild {
    std::uint64_t number = 0;
    std::vector<JenkinsFingerprint> fingerprint;
};
Q7_RECORD(JenkinsBuild, number, (fingerprint, defaulted));

Result<Versions> release_versions(const meta::MetaClient& meta)
{
    return releases_where(meta, [](std::string_view) { return true; });
}

/// The Java of a game server: the one its game version names, when that can be read.
std::optional<std::uint32_t> game_java(const SourceContext& context, std::string_view software, std::string_view mc)
{
    // A proxy is not bound to one game version, so no Java can be read from the game's manifest.
    if (software_is_proxy(software)) {
        return std::nullopt;
    }
    // Failures are swallowed here on purpose of the return type: Java is an extra, and a build
    // that was found stays usable without it. vanilla_build reads the same documents but passes
    // their errors on, because it can't do without them.
    const auto fetched = context.meta.fetch_version_manifest();
    if (!fetched || fetched->manifest->find(mc) == nullptr) {
        return std::nullopt;
    }
    const auto version = meta::fetch_version_json(context.meta, *fetched->manifest, mc);
    if (!version || !version->java_version) {
        return std::nullopt;
    }
    return version->java_version->major_version;
}

Result<Build> vanilla_build(const SourceContext& context, std::string_view mc)
{
    const auto fetched = TRY(context.meta.fetch_version_manifest());
    // Checking the manifest first makes an unknown version a plain "not found" before a version
    // document is requested.
    if (fetched.manifest->find(mc) == nullptr) {
        return no_public_answer(mc);
    }
    const auto version = TRY(meta::fetch_version_json(context.meta, *fetched.manifest, mc));
    const auto* server = version.download("server");
    // A version can be in the manifest and still offer no server download.
    if (server == nullptr) {
        return no_public_answer(mc);
    }
    // The build number is left empty, as the game has none; public_build puts the game version
    // there.
    Build build{.url = server->url,
                .filename = fmt::format("minecraft_server.{}.jar", mc),
                .sha1 = server->sha1,
                .size = server->size,
                .kind = "jar"};
    // Taken from the document already at hand, which spares public_build the lookup in game_java.
    if (version.java_version) {
        build.java = version.java_version->major_version;
    }
    return build;
}

// The service's order is kept as it is. Versions without a build are dropped because paper_build
// would have nothing to fetch for them.
Result<Versions> paper_versions(const SourceContext& context, std::string_view project)
{
    const auto url = fmt::format("{}/projects/{}/versions", context.hosts.paper, project);
    Versions versions;
    for (auto& entry : TRY(get_answer<PaperVersions>(context, "Paper", url)).versions) {
        if (!entry.builds.empty()) {
            versions.push_back(std::move(entry.version.id));
        }
    }
    return versions;
}

// The software's name is the project in the address, so this function serves each software whose
// source is "paper".
Result<Build> paper_build(const SourceContext& context, std::string_view project, std::string_view mc)
{
    const auto url = fmt::format("{}/projects/{}/versions/{}/builds/latest", context.hosts.paper, project, mc);
    auto found = TRY(get_answer<PaperBuild>(context, "Paper", url));
    const auto download = found.downloads.find("server:default");
    if (download == found.downloads.end()) {
        return no_public_answer(url);
    }
    // A reference that is not const, so that the strings can be moved out of `found`, which isn't
    // used for them again.
    auto& file = download->second;
    // The channel is lower-cased to match the "release" that public_build sets when it is empty:
    // "STABLE" becomes "stable".
    return Build{.build = std::to_string(found.id),
                 .channel = text::to_lower(found.channel),
                 .url = std::move(file.url),
                 .filename = std::move(file.name),
                 .sha256 = std::move(file.checksums.sha256),
                 .size = file.size,
                 .kind = "jar"};
}

Result<Versions> purpur_versions(const SourceContext& context)
{
    auto versions = TRY(get_answer<PurpurVersions>(context, "Purpur", context.hosts.purpur)).versions;
    // The list is turned round, not sorted, so it is newest first only because the service lists
    // the oldest first.
    std::ranges::reverse(versions);
    return versions;
}

Result<Build> purpur_build(const SourceContext& context, std::string_view mc)
{
    const auto found =
        TRY(get_answer<PurpurBuild>(context, "Purpur", fmt::format("{}/{}/latest", context.hosts.purpur, mc)));
    // The address names the build number and not "latest". A build published in between then can't
    // pair a new file with the old MD5.
    return Build{.build = found.build,
                 .url = fmt::format("{}/{}/{}/download", context.hosts.purpur, mc, found.build),
                 .filename = fmt::format("purpur-{}-{}.jar", mc, found.build),
                 .md5 = found.md5,
                 .kind = "jar"};
}

// A name that is no loader falls back to vanilla. The callers reach this only through pick_loader,
// for the Fabric and Forge families.
LoaderKind loader_of(std::string_view software)
{
    return enum_from<LoaderKind>(software).value_or(LoaderKind::vanilla);
}

/// The first entry that the first of the merits finds.
template <class Entry, class... Merit>
const Entry* pick(const std::vector<Entry>& entries, const Merit&... merits)
{
    // Each merit is tried on the whole list before the next one, so the order of merits outweighs
    // that of the entries. With a stable entry first and a recommended one second, the merits
    // "recommended, stable" choose the second. Within one merit the earliest entry wins. The
    // pointer leads into `entries`, and it is null when no merit matches.
    const Entry* chosen = nullptr;
    const auto try_merit = [&](const auto& merit) {
        // The fold calls this for every merit, so the test keeps a later one from replacing the
        // choice.
        if (chosen == nullptr) {
            const auto found = std::ranges::find_if(entries, merit);
            chosen = found == entries.end() ? nullptr : &*found;
        }
    };
    (try_merit(merits), ...);
    return chosen;
}

// As the last merit it accepts whatever is there, so pick returns null only for an empty list.
constexpr auto any_entry = [](const auto&) { return true; };

Result<std::string> pick_loader(const SourceContext& context, std::string_view software, std::string_view mc)
{
    // The list is held in a variable because `chosen` points into it; the return then copies the
    // version out.
    const auto versions =
        TRY(loader::list_loader_versions(context.meta, loader_of(software), mc, context.hosts.loaders));
    // A game version that has only test builds so far still gets its newest one.
    const auto* chosen = pick(versions, &loader::LoaderVersion::recommended, &loader::LoaderVersion::stable, any_entry);
    if (chosen == nullptr) {
        return no_public_answer(mc);
    }
    return chosen->version;
}

std::string_view family_name(std::string_view software)
{
    return software == "quilt" ? "Quilt" : "Fabric";
}

std::string fabric_family_meta(const SourceContext& context, std::string_view software)
{
    return software == "quilt" ? context.hosts.loaders.quilt : context.hosts.loaders.fabric;
}

/// The newest stable installer, from a list that is newest first. Quilt's marks none unstable.
Result<std::string> pick_installer(const SourceContext& context, std::string_view software)
{
    // Fabric and Quilt offer the same paths under different bases, so only the base depends on the
    // software.
    const auto url = fabric_family_meta(context, software) + "/versions/installer";
    const auto installers = TRY(get_answer<std::vector<MetaEntry>>(context, family_name(software), url));
    const auto* chosen =
        pick(installers, [](const MetaEntry& entry) { return entry.stable.value_or(true); }, any_entry);
    if (chosen == nullptr) {
        return no_public_answer(url);
    }
    return chosen->version;
}

Result<Versions> fabric_family_versions(const SourceContext& context, std::string_view software)
{
    const auto url = fabric_family_meta(context, software) + "/versions/game";
    // The set is just for lookup. Its text order would put "1.10" before "1.9", so the result is
    // built by releases_where and not from the set.
    std::set<std::string, std::less<>> supported;
    for (auto& entry : TRY(get_answer<std::vector<MetaEntry>>(context, family_name(software), url))) {
        supported.insert(std::move(entry.version));
    }
    return releases_where(context.meta, [&](std::string_view mc) { return supported.contains(mc); });
}

Result<Build> fabric_build(const SourceContext& context, std::string_view mc)
{
    // The loader depends on the game version but the installer doesn't, so they are picked
    // separately. Either failure ends the build.
    const auto loader_version = TRY(pick_loader(context, "fabric", mc));
    const auto installer = TRY(pick_installer(context, "fabric"));
    // The service's address takes all three versions and gives a server jar that needs no
    // installer run. For game 1.21.1, loader 0.16.5 and installer 1.0.1 the file is
    // "fabric-server-mc.1.21.1-loader.0.16.5-launcher.1.0.1.jar". Each version is made fit for a
    // path in the address, while the file name has it as it stands.
    return Build{.build = loader_version,
                 .url = fmt::format("{}/versions/loader/{}/{}/{}/server/jar", context.hosts.loaders.fabric,
                                    loader::url_segment(mc), loader::url_segment(loader_version),
                                    loader::url_segment(installer)),
                 .filename =
                     fmt::format("fabric-server-mc.{}-loader.{}-launcher.{}.jar", mc, loader_version, installer),
                 .kind = "jar"};
}

Result<Build> quilt_build(const SourceContext& context, std::string_view mc)
{
    const auto loader_version = TRY(pick_loader(context, "quilt", mc));
    const auto installer = TRY(pick_installer(context, "quilt"));
    const auto url = fmt::format("{0}/org/quiltmc/quilt-installer/{1}/quilt-installer-{1}.jar",
                                 context.hosts.quilt_maven, loader::url_segment(installer));
    // `build` is the loader's version, although the file is named after the installer's. The
    // downloaded jar is the same for each game version; the arguments tell it which game and
    // loader to install.
    return Build{.build = loader_version,
                 .url = url,
                 .filename = fmt::format("quilt-installer-{}.jar", installer),
                 .sha1_url = url + ".sha1",
                 .kind = "installer",
                 .args = {"install", "server", std::string(mc), loader_version, "--download-server"}};
}

Result<Versions> forge_family_versions(const SourceContext& context, std::string_view software)
{
    const auto& sources = context.hosts.loaders;
    std::set<std::string, std::less<>> supported;
    if (software == "forge") {
        const auto metadata = TRY(loader::fetch_forge_metadata(context.meta, sources));
        for (const auto listed : loader::maven_versions(metadata)) {
            // Forge's Maven versions join the game version and its own: "1.20.1-47.2.0" gives
            // "1.20.1". Entries that can't be split are skipped, and so are game versions without
            // an installer, because forge_family_build can fetch nothing else.
            if (const auto split = loader::split_forge_version(listed);
                split && loader::forge_has_installer(split->mc)) {
                supported.emplace(split->mc);
            }
        }
    } else {
        const auto url = sources.neoforge_maven + "/net/neoforged/neoforge/maven-metadata.xml";
        const auto metadata = TRY(net::get_with_retry(context.http, {url}));
        for (const auto listed : loader::maven_versions(metadata)) {
            // NeoForge's version has no separate game version in it, so that is derived from the
            // number. One that can't be derived is skipped, and the set merges the many builds of
            // one game version.
            if (auto mc = loader::neoforge_game_version(listed)) {
                supported.insert(std::move(*mc));
            }
        }
    }
    return releases_where(context.meta, [&](std::string_view mc) { return supported.contains(mc); });
}

/// The installer of the chosen build, and the repository's digest beside it.
Result<Build> forge_family_build(const SourceContext& context, std::string_view software, std::string_view mc)
{
    const auto& sources = context.hosts.loaders;
    const auto loader_version = TRY(pick_loader(context, software, mc));
    std::string repository;
    std::string maven_version;
    // Forge's repository lists a build under game and loader version together, so the full name
    // has to be looked up. NeoForge's uses the loader version alone.
    if (software == "forge") {
        repository = sources.forge_maven + "/net/minecraftforge/forge";
        maven_version = TRY(loader::find_forge_maven_version(context.meta, sources, {mc, loader_version}));
    } else {
        repository = sources.neoforge_maven + "/net/neoforged/neoforge";
        maven_version = loader_version;
    }
    // The software's name is also the artifact's, so it must be "forge" or "neoforge". Forge
    // 47.2.0 for 1.20.1 gives "forge-1.20.1-47.2.0-installer.jar", and NeoForge 21.1.5 gives
    // "neoforge-21.1.5-installer.jar".
    const auto filename = fmt::format("{}-{}-installer.jar", software, maven_version);
    const auto url = fmt::format("{}/{}/{}", repository, loader::url_segment(maven_version), filename);
    return Build{.build = loader_version,
                 .url = url,
                 .filename = filename,
                 .sha1_url = url + ".sha1",
                 .kind = "installer",
                 .args = {"--installServer"}};
}

/// The releases for which BuildTools has a recipe: those with a document under the versions page.
Result<Versions> spigot_versions(const SourceContext& context)
{
    const auto listing = TRY(net::get_with_retry(context.http, {context.hosts.spigot + "/versions/"}));
    // The page is searched as plain text, and the quotes make the match cover a whole name.
    // Without them, 1.2 would also be found in "1.21.2.json".
    return releases_where(context.meta,
                          [&](std::string_view mc) { return listing.contains(fmt::format("\"{}.json\"", mc)); });
}

/// The last successful BuildTools, with the MD5 that its build server keeps of it.
Result<Build> spigot_build(const SourceContext& context, std::string_view mc)
{
    const auto job = context.hosts.spigot + "/jenkins/job/BuildTools";
    // The tree parameter limits the answer to the fields that JenkinsBuild reads.
    const auto found = TRY(get_answer<JenkinsBuild>(
        context, "Spigot", job + "/lastSuccessfulBuild/api/json?tree=number,fingerprint[fileName,hash]"));
    // The address uses the number just read and not lastSuccessfulBuild, so that the file and its
    // fingerprint belong to the same build. The game version goes only into the arguments, since
    // one BuildTools serves them all.
    Build build{.build = std::to_string(found.number),
                .url = fmt::format("{}/{}/artifact/target/BuildTools.jar", job, found.number),
                .filename = "BuildTools.jar",
                .kind = "buildtools",
                .args = {"--rev", std::string(mc)}};
    // The fingerprints can cover other files too, so the entry is matched by name. Without a match
    // the MD5 stays unset.
    for (const auto& print : found.fingerprint) {
        if (print.file_name == "BuildTools.jar") {
            build.md5 = text::to_lower(print.hash);
        }
    }
    return build;
}

// Expects a source that built_without_service accepts. Whatever no branch takes goes to the Forge
// family, which is right only for "forge" and "neoforge".
Result<Build> build_of(const SourceContext& context, std::string_view software, std::string_view mc)
{
    const auto source = software_source(software);
    if (source == "vanilla") {
        return vanilla_build(context, mc);
    }
    if (source == "paper") {
        return paper_build(context, software, mc);
    }
    if (source == "purpur") {
        return purpur_build(context, mc);
    }
    if (source == "fabric") {
        return fabric_build(context, mc);
    }
    if (source == "quilt") {
        return quilt_build(context, mc);
    }
    if (source == "spigot") {
        return spigot_build(context, mc);
    }
    if (is_project_source(source)) {
        return project_build(context, software, mc);
    }
    return forge_family_build(context, software, mc);
}

} // namespace

// public_build uses this as its gate, which keeps unknown sources away from the last return of
// build_of.
bool built_without_service(std::string_view source)
{
    return std::ranges::count(built_here, source) > 0 || is_project_source(source);
}

// Carries the status of a real 404, so callers can treat "the service has no such page" and "its
// answer had nothing fitting" alike. `what` may be a game version, a software or an address:
// "1.21" is reported as "korvane:1.21".
ErrorInfo no_public_answer(std::string_view what)
{
    return net::status_error(net::status::not_found, fmt::format("korvane:{}", what));
}

// Every source is tested by name here, so an unknown one ends in "not found" and not in the Forge
// branch. Where one source serves several software names, the function is given the name as well.
Result<std::vector<std::string>> public_versions(const SourceContext& context, std::string_view software)
{
    const auto source = software_source(software);
    if (source == "paper") {
        return paper_versions(context, software);
    }
    if (source == "purpur") {
        return purpur_versions(context);
    }
    if (source == "fabric" || source == "quilt") {
        return fabric_family_versions(context, software);
    }
    if (source == "forge" || source == "neoforge") {
        return forge_family_versions(context, software);
    }
    if (source == "spigot") {
        return spigot_versions(context);
    }
    if (source == "vanilla") {
        return release_versions(context.meta);
    }
    if (is_project_source(source)) {
        return project_versions(context, software);
    }
    return no_public_answer(software);
}

Result<Build> public_build(const SourceContext& context, std::string_view software, std::string_view mc)
{
    // This must come before build_of, which doesn't refuse a source it doesn't know.
    if (!built_without_service(software_source(software))) {
        return no_public_answer(software);
    }
    auto build = TRY(build_of(context, software, mc));
    build.software = software;
    build.mc = mc;
    // From here on only gaps are filled, and what the source has set is kept. Vanilla leaves the
    // build empty, so for 1.21.1 it becomes "1.21.1".
    if (build.build.empty()) {
        build.build = mc;
    }
    if (build.channel.empty()) {
        build.channel = "release";
    }
    // Done last and only when needed, because game_java may have to fetch two documents. Vanilla,
    // Magma and Mohist's 1.16.5 usually arrive with a value. If none can be read, Java stays unset
    // and the build is still returned.
    if (!build.java) {
        build.java = game_java(context, software, mc);
    }
    return build;
}

} // namespace q7::server
