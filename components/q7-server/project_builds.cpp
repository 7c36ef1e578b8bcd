/*
 * Turns the answers of four project services into lists of game versions and into builds with a
 * file address and a digest. project_versions and project_build look up the software's source and
 * hand over to that source's pair of functions. Each pair reads the service's answer into small
 * records, matches them to game versions, and picks one entry by a rule of its own. A pick without
 * a usable digest ends in no_checksum instead of a Build. The functions keep nothing between
 * calls, so a version that was listed can still fail when its build is asked for.
 */
#include "q7-server/project_builds.hpp"

#include "q7-base/digest.hpp"
#include "q7-base/text.hpp"
#include "q7-loader/forge/maven_versions.hpp"
#include "q7-loader/sources.hpp"
#include "q7-loader/versions.hpp"
#include "q7-meta/dotted_version.hpp"
#include "q7-net/hash.hpp"
#include "q7-server/github_releases.hpp"
#include "q7-server/public_builds.hpp"
#include "q7-server/public_service.hpp"
#include "q7-server/software.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <set>

namespace q7::server {

namespace {

using Versions = std::vector<std::string>;

constexpr std::string_view arclight_repository = "IzzelAliz/Arclight";
/// Arclight builds one branch for several loaders; NeoForge's comes first where there is a choice.
constexpr std::array<std::string_view, 3> arclight_loaders{"neoforge", "forge", "fabric"};
// Set on every Magma build, so public_build has no need to look up the game's Java for it.
constexpr std::uint32_t magma_java = 21;
constexpr std::uint32_t mohist_1_16_java = 11;
/// The Sponge service gives at most this many versions a page.
constexpr unsigned sponge_page = 10;

// Strictly newer: two equal versions give false both ways round, which std::ranges::sort needs
// from its comparison.
bool newer_dotted(std::string_view a, std::string_view b)
{
    return std::is_gt(meta::compare_dotted(a, b));
}

/// Distinct, newest first.
Versions newest_first(Versions versions)
{
    // The sort has to come first, since unique drops only equal neighbours.
    std::ranges::sort(versions, newer_dotted);
    // unique returns the leftover tail, from the new end of the list to its old one, and the erase
    // cuts that off.
    const auto [end, last] = std::ranges::unique(versions);
    versions.erase(end, last);
    return versions;
}

// An empty digest becomes none, so that sponge_build can refuse both cases with one test. The text
// is lower-cased but not checked for length or for hex digits.
std::optional<std::string> lower_case(const std::optional<std::string>& digest)
{
    return digest && !digest->empty() ? std::optional(text::to_lower(*digest)) : std::nullopt;
}

struct MohistVersion {
    std::string name;
};
Q7_RECORD(MohistVersion, name);

// The digest and the date are optional here, and mohist_build decides what a build without one of
// them is worth.
struct MohistBuild {
    std::uint64_t id = 0;
    std::optional<std::string> file_sha256;
    std::optional<std::string> build_date;
};
Q7_RECORD_WITH(MohistBuild, (snake_case), id, file_sha256, build_date);

// The software's name is also the project's name in the address, so one function serves each
// software that has this source.
Result<Versions> mohist_versions(const SourceContext& context, std::string_view project)
{
    const auto url = fmt::format("{}/project/{}/versions", context.hosts.mohist, project);
    Versions versions;
    for (auto& listed : TRY(get_answer<std::vector<MohistVersion>>(context, "MohistMC", url))) {
        versions.push_back(std::move(listed.name));
    }
    return newest_first(std::move(versions));
}

/// The list's newest build by its date. The service's own "latest" goes by when the record was made instead.
Result<Build> mohist_build(const SourceContext& context, std::string_view project, std::string_view mc)
{
    const auto base = fmt::format("{}/project/{}/{}/builds", context.hosts.mohist, project, mc);
    const auto builds = TRY(get_answer<std::vector<MohistBuild>>(context, "MohistMC", base));
    // Dates are compared as text, and a missing date counts as older than any present one. This
    // gives the order in time as long as the service writes its dates in one sortable form. Among
    // equal dates the first in the list wins.
    const auto newest = std::ranges::max_element(builds, {}, &MohistBuild::build_date);
    if (newest == builds.end()) {
        return no_public_answer(base);
    }
    const auto url = fmt::format("{}/{}/download", base, newest->id);
    // Only the newest build is considered. If its digest is missing or unreadable, the call fails
    // and does not fall back to an older build.
    const auto sha256 = published_sha256(newest->file_sha256.value_or(""));
    if (!sha256) {
        return no_checksum(url);
    }
    // Software, game version and channel stay empty here, as in the other builds of this file;
    // public_build fills them in.
    Build build{.build = std::to_string(newest->id),
                .url = url,
                .filename = fmt::format("{}-{}-{}.jar", project, mc, newest->id),
                .sha256 = sha256,
                .kind = "jar"};
    // For other game versions Java stays unset, and public_build derives it from the game version.
    if (mc == "1.16.5") {
        build.java = mohist_1_16_java;
    }
    return build;
}

// Both flags default to false: a version that doesn't mention a launcher counts as having none,
// and one that doesn't mention stability ranks with the unstable ones.
struct MagmaVersion {
    std::string version;
    bool is_stable = false;
    bool has_launcher = false;
};
Q7_RECORD(MagmaVersion, version, (is_stable, defaulted), (has_launcher, defaulted));

struct MagmaVersions {
    std::vector<MagmaVersion> versions;
};
Q7_RECORD(MagmaVersions, versions);

struct MagmaLauncher {
    std::string version;
    /// The game version that the number stands for, as in NeoForge's numbering.
    std::string mc;
    bool stable = false;
};

/// Magma's versions that come as a launcher jar, which runs as it is; the others have only an installer.
Result<std::vector<MagmaLauncher>> magma_launchers(const SourceContext& context)
{
    const auto url = context.hosts.magma + "/api/versions?limit=0";
    std::vector<MagmaLauncher> launchers;
    for (auto& listed : TRY(get_answer<MagmaVersions>(context, "Magma", url)).versions) {
        // A version whose number names no game version is skipped, and so is one without a
        // launcher. The game version is worked out before the move below empties listed.version.
        if (auto mc = loader::neoforge_game_version(listed.version); mc && listed.has_launcher) {
            launchers.push_back({std::move(listed.version), std::move(*mc), listed.is_stable});
        }
    }
    return launchers;
}

// It draws on the same filtered list as magma_build, so a version that has only an installer is
// not offered. Several launchers can share a game version, and newest_first merges those.
Result<Versions> magma_versions(const SourceContext& context)
{
    Versions versions;
    for (auto& launcher : TRY(magma_launchers(context))) {
        versions.push_back(std::move(launcher.mc));
    }
    return newest_first(std::move(versions));
}

/// The digest that the repository keeps beside the file: SHA-256 where it has one, else SHA-1.
Result<net::Hashes> maven_digest(const SourceContext& context, const std::string& url)
{
    // There are three outcomes: the text, none on a 404, or an error. Only a 404 lets the search
    // go on to the next digest. Any other failure ends maven_digest, so a passing fault of the
    // server is not mistaken for a missing SHA-256.
    const auto published = [&](std::string_view suffix) -> Result<std::optional<std::string>> {
        auto body = net::get_with_retry(context.http, {fmt::format("{}.{}", url, suffix)});
        if (!body && body.error().detail("status") == "404") {
            return std::nullopt;
        }
        return std::optional(TRY(std::move(body)));
    };
    // A SHA-256 file that exists but can't be read as a digest is treated like a missing one, and
    // SHA-1 gets its turn.
    if (const auto body = TRY(published("sha256")); body && published_sha256(*body)) {
        return net::Hashes{.sha256 = published_sha256(*body)};
    }
    if (const auto body = TRY(published("sha1"))) {
        if (const auto sha1 = Sha1::parse_published(*body)) {
            return net::Hashes{.sha1 = sha1->str()};
        }
    }
    return no_checksum(url);
}

/// The newest stable launcher for `mc`, else the newest.
Result<Build> magma_build(const SourceContext& context, std::string_view mc)
{
    auto launchers = TRY(magma_launchers(context));
    std::erase_if(launchers, [&](const MagmaLauncher& launcher) { return launcher.mc != mc; });
    // Stability counts before the number: a stable 21.1.5 goes ahead of an unstable 21.1.9, while
    // of two stable ones 21.1.9 goes first.
    std::ranges::sort(launchers, [](const MagmaLauncher& a, const MagmaLauncher& b) {
        return a.stable != b.stable ? a.stable : std::is_gt(loader::compare_loader_versions(a.version, b.version));
    });
    if (launchers.empty()) {
        return no_public_answer(mc);
    }
    // This refers into launchers, so the list must not change until the Build has been made.
    const auto& version = launchers.front().version;
    auto file = fmt::format("magma-{}-launcher.jar", version);
    auto url = fmt::format("{}/org/magmafoundation/magma/{}/{}", context.hosts.magma_maven,
                           loader::url_segment(version), file);
    // One of the two digests is set and the other is empty; both are passed on as they are.
    const auto hashes = TRY(maven_digest(context, url));
    return Build{.build = version,
                 .url = std::move(url),
                 .filename = std::move(file),
                 .sha256 = hashes.sha256,
                 .sha1 = hashes.sha1,
                 .kind = "jar",
                 .java = magma_java};
}

// The pointers lead into the list of releases, which has to outlive the jar. loader_rank is the
// index in arclight_loaders, so 0 is NeoForge and the lowest rank is preferred.
struct ArclightJar {
    const GithubRelease* release;
    const GithubAsset* asset;
    std::size_t loader_rank;
    std::string mc;
};

/// "arclight-neoforge-1.21.1-1.0.1-8ec9529.jar": the loader, the game version, then Arclight's own version.
std::optional<ArclightJar> arclight_jar(const GithubRelease& release, const GithubAsset& asset)
{
    const auto rest = text::strip_prefix(asset.name, "arclight-");
    if (!rest || !rest->ends_with(".jar") || rest->ends_with("-sources.jar")) {
        return std::nullopt;
    }
    // In the example above, the first split gives "neoforge", which has rank 0, and
    // "1.21.1-1.0.1-8ec9529.jar"; the second split then gives "1.21.1". The end of
    // arclight_loaders stands for a missing or unknown loader, and such a jar is refused.
    const auto loader = text::split_once(*rest, "-");
    const auto rank = loader ? std::ranges::find(arclight_loaders, loader->first) : arclight_loaders.end();
    const auto mc = rank != arclight_loaders.end() ? text::split_once(loader->second, "-") : std::nullopt;
    // The part after the loader must start with a digit. "arclight-forge-common-1.0.jar" would
    // give "common" here and is passed over.
    if (!mc || mc->first.empty() || !text::is_digit(mc->first.front())) {
        return std::nullopt;
    }
    // The 1.16 branch names its game version without the patch it was built for.
    auto game = mc->first == "1.16" ? std::string("1.16.5") : std::string(mc->first);
    return ArclightJar{&release, &asset, static_cast<std::size_t>(rank - arclight_loaders.begin()), std::move(game)};
}

// A digest of another algorithm lacks the "sha256:" prefix and counts as none.
std::optional<std::string> github_sha256(const GithubAsset& asset)
{
    const auto hex = asset.digest ? text::strip_prefix(*asset.digest, "sha256:") : std::nullopt;
    return hex ? published_sha256(*hex) : std::nullopt;
}

// The result points into `releases`, so the caller must keep that list alive and unchanged. Drafts
// are left out, but prereleases stay in for arclight_build to rank.
std::vector<ArclightJar> arclight_jars(const std::vector<GithubRelease>& releases)
{
    std::vector<ArclightJar> jars;
    for (const auto& release : releases) {
        if (release.draft) {
            continue;
        }
        for (const auto& asset : release.assets) {
            if (auto jar = arclight_jar(release, asset)) {
                jars.push_back(std::move(*jar));
            }
        }
    }
    return jars;
}

/// The game versions that have a jar with a digest: the others could only be refused.
Result<Versions> arclight_versions(const SourceContext& context)
{
    const auto releases = TRY(github_releases(context, arclight_repository));
    Versions versions;
    for (const auto& jar : arclight_jars(releases)) {
        if (github_sha256(*jar.asset)) {
            versions.push_back(jar.mc);
        }
    }
    return newest_first(std::move(versions));
}

/// From the newest full release that has a jar for `mc`, that of the first loader in our order.
Result<Build> arclight_build(const SourceContext& context, std::string_view mc)
{
    const auto releases = TRY(github_releases(context, arclight_repository));
    auto jars = arclight_jars(releases);
    // The filtering has two steps so that the errors differ: no jar for the game version is "not
    // found", while jars that all lack a digest are "no checksum".
    std::erase_if(jars, [&](const ArclightJar& jar) { return jar.mc != mc; });
    if (jars.empty()) {
        return no_public_answer(mc);
    }
    // The address is copied now because the next erase may leave the list empty, and the error
    // still has to name a file.
    const auto first_without = jars.front().asset->browser_download_url;
    std::erase_if(jars, [](const ArclightJar& jar) { return !github_sha256(*jar.asset); });
    if (jars.empty()) {
        return no_checksum(first_without);
    }
    // The dates are swapped between the two tuples, which puts the newest first, while the other
    // two members sort upwards. With releases of 2024-05-01 and 2024-06-01, the June one compares
    // "2024-05-01" < "2024-06-01" and goes ahead. A prerelease comes after every full release and
    // is chosen only when there is no full one. The loader decides only between equal dates, so a
    // newer Fabric jar beats an older NeoForge one.
    std::ranges::stable_sort(jars, [](const ArclightJar& a, const ArclightJar& b) {
        const auto date_a = a.release->published_at.value_or("");
        const auto date_b = b.release->published_at.value_or("");
        return std::tuple(a.release->prerelease, date_b, a.loader_rank) <
               std::tuple(b.release->prerelease, date_a, b.loader_rank);
    });
    const auto& chosen = jars.front();
    return Build{.build = chosen.release->tag_name,
                 .url = chosen.asset->browser_download_url,
                 .filename = chosen.asset->name,
                 .sha256 = github_sha256(*chosen.asset),
                 .size = chosen.asset->size,
                 .kind = "jar"};
}

struct SpongeTags {
    std::vector<std::string> minecraft;
};
Q7_RECORD(SpongeTags, (minecraft, defaulted));

struct SpongeArtifact {
    SpongeTags tags;
};
Q7_RECORD(SpongeArtifact, tags);

struct SpongeListed {
    bool recommended = false;
};
Q7_RECORD(SpongeListed, (recommended, defaulted));

// The keys are the version names. The map holds them in text order, which is not their age, so
// sponge_newest does its own comparing.
struct SpongeListing {
    std::map<std::string, SpongeListed> artifacts;
};
Q7_RECORD(SpongeListing, artifacts);

// A missing classifier becomes empty, which is the form that sponge_server_jar looks for as the
// unnamed jar.
struct SpongeAsset {
    std::string classifier;
    std::string extension;
    std::string download_url;
    std::optional<std::string> md5;
    std::optional<std::string> sha1;
};
Q7_RECORD(SpongeAsset, (classifier, defaulted), extension, download_url, md5, sha1);

struct SpongeVersion {
    std::vector<SpongeAsset> assets;
};
Q7_RECORD(SpongeVersion, assets);

std::string sponge_artifact(const SourceContext& context)
{
    return context.hosts.sponge + "/groups/org.spongepowered/artifacts/spongevanilla";
}

Result<Versions> sponge_versions(const SourceContext& context)
{
    const auto tags = TRY(get_answer<SpongeArtifact>(context, "Sponge", sponge_artifact(context))).tags.minecraft;
    // The transparent comparison lets a string_view be looked up without building a string for
    // each test.
    const std::set<std::string, std::less<>> built(tags.begin(), tags.end());
    return releases_where(context.meta, [&](std::string_view mc) { return built.contains(mc); });
}

/// The newest recommended build, else the newest release candidate.
Result<std::string> sponge_newest(const SourceContext& context, std::string_view mc)
{
    // The second pass drops the filter and runs only when the first finds nothing. A failed
    // request ends the function at once instead of moving on to the second pass.
    for (const std::string_view only : {"&recommended=true", ""}) {
        // Just the first page is requested, so the newest is chosen from at most sponge_page
        // entries.
        const auto url = fmt::format("{}/versions?tags=minecraft:{}{}&limit={}&offset=0", sponge_artifact(context), mc,
                                     only, sponge_page);
        const auto listed = TRY(get_answer<SpongeListing>(context, "Sponge", url)).artifacts;
        // Versions are "<game version>-<API version>", with "-RC<n>" for a candidate.
        const auto own = [&](const std::string& version) {
            // For mc "1.20.1", "1.20.1-11.0.0-RC1317" becomes "11.0.0-RC1317", so only the part
            // after the game version is compared. A name without that prefix is compared whole.
            return std::string(text::strip_prefix(version, fmt::format("{}-", mc)).value_or(version));
        };
        const auto newest = std::ranges::max_element(listed, [&](const auto& a, const auto& b) {
            return std::is_lt(loader::compare_loader_versions(own(a.first), own(b.first)));
        });
        if (newest != listed.end()) {
            return newest->first;
        }
    }
    return no_public_answer(mc);
}

/// The universal jar from 1.16 on, the unnamed one before.
const SpongeAsset* sponge_server_jar(const std::vector<SpongeAsset>& assets)
{
    // The order of the classifiers is the preference: when both jars are present, the universal
    // one is taken.
    for (const std::string_view classifier : {"universal", ""}) {
        const auto found = std::ranges::find_if(assets, [&](const SpongeAsset& asset) {
            return asset.extension == "jar" && asset.classifier == classifier;
        });
        if (found != assets.end()) {
            // The pointer leads into the caller's vector and is good only as long as that is
            // unchanged.
            return &*found;
        }
    }
    return nullptr;
}

Result<Build> sponge_build(const SourceContext& context, std::string_view mc)
{
    // The listing gives only version names, so a second request fetches the assets of the chosen
    // one.
    const auto version = TRY(sponge_newest(context, mc));
    const auto url = fmt::format("{}/versions/{}", sponge_artifact(context), loader::url_segment(version));
    const auto assets = TRY(get_answer<SpongeVersion>(context, "Sponge", url)).assets;
    const auto* jar = sponge_server_jar(assets);
    if (jar == nullptr) {
        return no_public_answer(url);
    }
    // The file name is what follows the last slash, so "a/b/c.jar" gives "c.jar". Without a slash,
    // rfind returns npos, adding 1 wraps to 0, and the whole text is used.
    Build build{.build = version,
                .url = jar->download_url,
                .filename = jar->download_url.substr(jar->download_url.rfind('/') + 1),
                .sha1 = lower_case(jar->sha1),
                .md5 = lower_case(jar->md5),
                .kind = "jar"};
    // Either digest is enough; only a jar with neither is refused.
    if (!build.sha1 && !build.md5) {
        return no_checksum(build.url);
    }
    return build;
}

} // namespace

// The names here must match the branches of project_versions and project_build. A name without a
// branch would be routed here by public_builds.cpp and end in no_public_answer.
bool is_project_source(std::string_view source)
{
    return source == "mohist" || source == "magma" || source == "github" || source == "sponge";
}

Result<std::vector<std::string>> project_versions(const SourceContext& context, std::string_view software)
{
    const auto source = software_source(software);
    // The source picks the service. The software's name is passed on only for Mohist, where it
    // also selects the project.
    if (source == "mohist") {
        return mohist_versions(context, software);
    }
    if (source == "magma") {
        return magma_versions(context);
    }
    if (source == "github") {
        return arclight_versions(context);
    }
    if (source == "sponge") {
        return sponge_versions(context);
    }
    return no_public_answer(software);
}

Result<Build> project_build(const SourceContext& context, std::string_view software, std::string_view mc)
{
    const auto source = software_source(software);
    if (source == "mohist") {
        return mohist_build(context, software, mc);
    }
    if (source == "magma") {
        return magma_build(context, mc);
    }
    if (source == "github") {
        return arclight_build(context, mc);
    }
    if (source == "sponge") {
        return sponge_build(context, mc);
    }
    return no_public_answer(software);
}

} // namespace q7::server
