/*
 * Lists the versions of a mod loader that fit a game, newest first. `list_loader_versions` checks
 * the game version, hands over to the reader for the loader's kind and sorts what comes back with
 * `compare_loader_versions`. Forge and NeoForge publish one list for all games, which is filtered
 * here, while the Fabric family is asked for one game at a time. The lists of NeoForge and the
 * Fabric family and Forge's promotions go through `net::get_cached`, with files below the loaders'
 * "lists" folder.
 */
#include "q7-loader/versions.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/forge/maven_versions.hpp"
#include "q7-loader/paths.hpp"
#include "q7-meta/dotted_version.hpp"
#include "q7-net/get.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::loader {
namespace {

using Versions = std::vector<LoaderVersion>;

struct FabricLoader {
    std::string version;
    // May be absent, and then `looks_stable` decides.
    std::optional<bool> stable;
};
Q7_RECORD(FabricLoader, version, stable);

struct FabricEntry {
    FabricLoader loader;
};
Q7_RECORD(FabricEntry, loader);

bool looks_stable(std::string_view version)
{
    return !version.contains('-');
}

Result<Versions> neoforge_versions(const meta::MetaClient& client, std::string_view mc, const LoaderSources& sources)
{
    const auto url = sources.neoforge_maven + "/net/neoforged/neoforge/maven-metadata.xml";
    const auto cache = loader_lists_path(client.paths(), "neoforge-maven-metadata.xml");
    const auto metadata = TRY(net::get_cached(client.http(), url, cache,
                                              [&](std::string_view bytes) { return read_maven_metadata(bytes, url); }));

    Versions versions;
    for (const auto version : maven_versions(metadata.bytes)) {
        // NeoForge versions do not name their game outright, so it is derived from the numbers:
        // "20.4.80" belongs to 1.20.4.
        if (neoforge_game_version(version) == mc) {
            versions.push_back({.version = std::string(version), .stable = looks_stable(version)});
        }
    }
    return versions;
}

Result<json::Value> forge_promotions(const meta::MetaClient& client, const LoaderSources& sources)
{
    const auto url = sources.forge_files + "/net/minecraftforge/forge/promotions_slim.json";
    const auto cache = loader_lists_path(client.paths(), "forge-promotions_slim.json");
    json::Value promotions;
    // The callback both checks the bytes and keeps the parsed value, so that they are parsed only
    // once. A parse error makes the whole fetch fail.
    TRY(net::get_cached(client.http(), url, cache, [&](std::string_view bytes) -> Result<void> {
        promotions = TRY(json::parse(bytes, url));
        return {};
    }));
    return promotions;
}

Result<Versions> forge_versions(const meta::MetaClient& client, std::string_view mc, const LoaderSources& sources)
{
    Versions versions;
    // Returns an empty list rather than an error, and does so before any request.
    if (!forge_has_installer(mc)) {
        return versions;
    }
    const auto metadata = TRY(fetch_forge_metadata(client, sources));
    // The list is of use without a recommendation.
    const auto promotions = forge_promotions(client, sources).value_or(json::Value());
    // If the promotions could not be read, the value is null and no version gets marked.
    const auto recommended = promotions["promos"][fmt::format("{}-recommended", mc)].text();

    for (const auto listed : maven_versions(metadata)) {
        // A listed version that cannot be split is passed over and does not spoil the rest.
        if (const auto split = split_forge_version(listed); split && split->mc == mc) {
            versions.push_back(
                {.version = std::string(split->forge), .stable = true, .recommended = split->forge == recommended});
        }
    }
    return versions;
}

Result<Versions> parse_fabric_list(std::string_view bytes, std::string_view url)
{
    auto entries = TRY(json::parse<std::vector<FabricEntry>>(bytes, url));
    Versions versions;
    for (auto& [loader] : entries) {
        // Has to be worked out before the next line moves the version's text away.
        const bool stable = loader.stable.value_or(looks_stable(loader.version));
        versions.push_back({.version = std::move(loader.version), .stable = stable});
    }
    return versions;
}

/// The first service that answers. The cached list stands in only when none does.
Result<Versions> fabric_versions(const meta::MetaClient& client, LoaderKind kind, std::string_view mc,
                                 const LoaderSources& sources)
{
    // One file for each loader and game, shared by all its services: an answer from a later
    // service replaces what an earlier one left.
    const auto cache = loader_lists_path(client.paths(), fmt::format("{}-{}.json", enum_name(kind), mc));
    // Starts as an error, which `!fallback` below takes as nothing found yet. This message remains
    // only if there is no service to ask.
    Result<Versions> fallback = ErrorInfo(ErrorCode::not_found, "no meta source");
    for (const auto& base : loader_meta_bases(sources, kind)) {
        const auto url = fmt::format("{}/versions/loader/{}", base, url_segment(mc));
        Versions versions;
        const auto fetched = net::get_cached(client.http(), url, cache, [&](std::string_view bytes) -> Result<void> {
            versions = TRY(parse_fabric_list(bytes, url));
            return {};
        });
        // A stale result is the cached list after a failed request, so the next service is still
        // asked.
        if (fetched && !fetched->stale) {
            return versions;
        }
        // The first stale list is kept. Until there is one, each error replaces the one before, so
        // if all services fail with nothing cached, the caller sees the last error.
        if (!fallback) {
            fallback = fetched ? Result<Versions>(std::move(versions)) : Result<Versions>(fetched.error());
        }
    }
    return fallback;
}

Result<Versions> unsorted_versions(const meta::MetaClient& client, LoaderKind kind, std::string_view mc,
                                   const LoaderSources& sources)
{
    switch (kind) {
    case LoaderKind::vanilla:
        return Versions();
    case LoaderKind::forge:
        return forge_versions(client, mc, sources);
    case LoaderKind::neoforge:
        return neoforge_versions(client, mc, sources);
    // The loaders of the Fabric family share one format and differ only in their services.
    default:
        return fabric_versions(client, kind, mc, sources);
    }
}

std::string digits_and_dots(std::string_view text)
{
    std::string kept(text);
    // The dots stay to keep the numbers apart: "+build.2" becomes ".2".
    std::erase_if(kept, [](char c) { return !text::is_digit(c) && c != '.'; });
    return kept;
}

} // namespace

Result<Versions> list_loader_versions(const meta::MetaClient& client, LoaderKind kind, std::string_view mc,
                                      const LoaderSources& sources)
{
    // Only the check matters here, not its result: `mc` becomes part of a cache file's name, so a
    // text that is no relative path is refused before any request.
    TRY(normalize_rel_path(mc));
    auto versions = TRY(unsorted_versions(client, kind, mc, sources));
    // Stable, so versions that compare as equal keep the order of their source.
    std::ranges::stable_sort(versions, [](const LoaderVersion& a, const LoaderVersion& b) {
        return std::is_gt(compare_loader_versions(a.version, b.version));
    });
    return versions;
}

// Compares the dotted numbers first and looks at what follows the first "-" or "+" only when they
// are equal.
std::strong_ordering compare_loader_versions(std::string_view a, std::string_view b)
{
    // Without a suffix `find_first_of` gives `npos`, for which `substr` would throw. The smaller
    // value is then the size, which gives an empty suffix.
    const auto suffix_a = a.substr(std::min(a.find_first_of("-+"), a.size()));
    const auto suffix_b = b.substr(std::min(b.find_first_of("-+"), b.size()));
    a.remove_suffix(suffix_a.size());
    b.remove_suffix(suffix_b.size());

    if (const auto order = meta::compare_dotted(a, b); std::is_neq(order)) {
        return order;
    }
    if (suffix_a.empty() || suffix_b.empty()) {
        // True is greater than false, so the version without a suffix is the newer one: "20.4.80"
        // comes above "20.4.80-beta". Two versions without a suffix are equal.
        return suffix_a.empty() <=> suffix_b.empty();
    }
    // Only the numbers of the suffixes count, not their words: "-beta.10" and "-beta.3" become
    // ".10" and ".3", and 10 is above 3, which a comparison as text would turn round.
    return meta::compare_dotted(digits_and_dots(suffix_a), digits_and_dots(suffix_b));
}

} // namespace q7::loader
