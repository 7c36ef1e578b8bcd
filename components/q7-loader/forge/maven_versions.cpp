/*
 * Translates between the version names in the Forge and NeoForge repositories and the game and
 * loader versions they stand for. For Forge, a wanted pair is searched in the repository's
 * metadata, first in the copy on disk and then in a fetched one, with every listed name split into
 * its two halves. For NeoForge, the game version is worked out from the number itself, without any
 * list. The disk copy is shared state: fetching and searching must use the same path.
 */
#include "q7-loader/forge/maven_versions.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/paths.hpp"
#include "q7-meta/dotted_version.hpp"
#include "q7-net/get.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

namespace q7::loader {
namespace {

/// From this number on, the game's versions begin with the year instead of "1.".
constexpr std::uint64_t first_year_version = 25;

fs::path forge_metadata_path(const DataPaths& paths)
{
    return loader_lists_path(paths, "forge-maven-metadata.xml");
}

// Returns the first listed name that fits. "10.13.4.1614" and "10.13.4.1614-1.7.10" both find
// "1.7.10-10.13.4.1614-1.7.10". The game version must be compared first: only when it is equal is
// `listed` known to start with it and a hyphen, which makes the substr valid.
std::optional<std::string> find_in(std::string_view metadata, const ForgeVersion& wanted)
{
    for (const auto listed : maven_versions(metadata)) {
        const auto split = split_forge_version(listed);
        if (split && split->mc == wanted.mc &&
            (split->forge == wanted.forge || listed.substr(wanted.mc.size() + 1) == wanted.forge)) {
            // A copy is returned because `listed` points into the metadata, which may be a
            // temporary of the caller.
            return std::string(listed);
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string_view> maven_versions(std::string_view metadata)
{
    std::vector<std::string_view> versions;
    while (const auto opened = text::split_once(metadata, "<version>")) {
        const auto closed = text::split_once(opened->second, "</version>");
        // A tag that is never closed ends the list, and the versions before it are kept.
        if (!closed) {
            break;
        }
        versions.push_back(text::trim(closed->first));
        metadata = closed->second;
    }
    return versions;
}

Result<void> read_maven_metadata(std::string_view bytes, std::string_view source)
{
    const auto body = text::trim(bytes);
    // Looking at the end as well as the start turns down a document that was cut off on the way.
    if (!body.contains("<metadata") || !body.ends_with("</metadata>")) {
        return ErrorInfo(ErrorCode::parse, "not a Maven metadata document").with_detail("source", source);
    }
    return {};
}

Result<std::string> fetch_forge_metadata(const meta::MetaClient& client, const LoaderSources& sources)
{
    const auto url = sources.forge_maven + "/net/minecraftforge/forge/maven-metadata.xml";
    return TRY(net::get_cached(client.http(), url, forge_metadata_path(client.paths()),
                               [&](std::string_view bytes) { return read_maven_metadata(bytes, url); }))
        .bytes;
}

bool forge_has_installer(std::string_view mc)
{
    const auto numbers = meta::dotted_numbers(mc);
    // Only versions that begin with 1 are compared: "1.5.1" has no installer, "1.5.2" has one, and
    // "26.1" passes because of its first number. A text with fewer than two numbers passes too.
    return numbers.size() < 2 || numbers.front() != 1 || std::is_gteq(meta::compare_dotted(mc, "1.5.2"));
}

std::optional<ForgeVersion> split_forge_version(std::string_view maven_version)
{
    const auto halves = text::split_once(maven_version, "-");
    if (!halves) {
        return std::nullopt;
    }
    const auto [mc, rest] = *halves;
    // For "1.7.2-10.12.2.1147-mc172" the ends tried are "-mc172" and "-1.7.2", and the first
    // leaves "10.12.2.1147". The halves returned point into `maven_version`, which must outlive
    // them.
    for (const auto& end : {"-mc" + text::replace_all(mc, ".", ""), fmt::format("-{}", mc)}) {
        if (const auto forge = text::strip_suffix(rest, end)) {
            return ForgeVersion{mc, *forge};
        }
    }
    return ForgeVersion{mc, rest};
}

Result<std::string> find_forge_maven_version(const meta::MetaClient& client, const LoaderSources& sources,
                                             const ForgeVersion& wanted)
{
    // A published name never changes, and every launch comes this way: a copy of any age that knows it will do.
    auto found = find_in(os::read_file(forge_metadata_path(client.paths())).value_or(""), wanted);
    if (!found) {
        const auto metadata = TRY(fetch_forge_metadata(client, sources));
        found = find_in(metadata, wanted);
    }
    if (!found) {
        return ErrorInfo(ErrorCode::not_found, "this Forge version is not on the Forge maven")
            .with_detail("mc", wanted.mc)
            .with_detail("forge", wanted.forge);
    }
    return *found;
}

std::optional<std::string> neoforge_game_version(std::string_view neoforge_version)
{
    // A suffix goes first, so "20.4.80-beta" is read as "20.4.80".
    auto parts = text::split(neoforge_version.substr(0, neoforge_version.find('-')), ".");
    const auto major = net::parse_decimal(parts.front());
    if (!major) {
        return std::nullopt;
    }
    if (*major < first_year_version) {
        parts.insert(parts.begin(), "1");
    }
    // Three numbers are the game's, and the build number follows. The game leaves out a last 0.
    if (parts.size() < 4) {
        return std::nullopt;
    }
    // "20.4.80" has become 1, 20, 4, 80 and keeps three parts, while "21.0.5" has become 1, 21, 0,
    // 5 and keeps two. "20.4" has only three parts even with its 1 and was turned away above.
    parts.resize(parts[2] == "0" ? 2 : 3);
    return text::join(parts, ".");
}

} // namespace q7::loader
