/*
 * Answers two questions by the same means: which release to recommend for this machine, and what
 * stands in the way of playing one instance. Both go through a `Judge`, which fetches the manifest
 * once and then loads the documents of the versions it is asked about. Recommending walks the
 * releases until one runs. Checking an instance judges its own version, looks for others only when
 * that one is unsupported, and works out the memory warnings last.
 */
#include "app/instances/playable.hpp"

#include "q7-meta/versions.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::size_t releases_to_recommend_from = 60;
constexpr std::size_t releases_to_suggest_from = 40;
constexpr std::size_t max_suggestions = 2;
constexpr launch::Megabytes assumed_ram_mb = 8192;
/// Much played, and tried when none of the newer releases would run.
constexpr std::array classic_versions{"1.20.4", "1.20.1", "1.16.5", "1.12.2"};

// Keeps the manifest's order, so a newest-first search rests on the manifest listing newer
// versions first.
std::vector<std::string> release_version_ids(const meta::VersionManifest& manifest, std::size_t count)
{
    std::vector<std::string> ids;
    for (const auto& entry : manifest.versions) {
        if (entry.type == "release" && ids.size() < count) {
            ids.push_back(entry.id);
        }
    }
    return ids;
}

/// Judges game versions against this machine, all by one manifest and one index of Java runtimes.
class Judge {
public:
    // Without a manifest there is no judge, but a failed fetch of the runtime index only leaves
    // `runtimes_` null. The judge keeps references to `meta` and to the host inside `java`, so
    // both must outlive it.
    static Result<Judge> prepare(const meta::MetaClient& meta, const java::JavaContext& java)
    {
        auto manifest = TRY(meta.fetch_version_manifest()).manifest;
        return Judge(meta, java, std::move(manifest));
    }

    const meta::VersionManifest& manifest() const { return *manifest_; }

    Result<java::PlatformCheck> check(std::string_view id) const
    {
        const auto chain = TRY(meta::load_version_chain(meta_, *manifest_, id));
        return java::check_platform_support(chain.version, host_, runtimes_.get());
    }

    // An error means that the version could not be looked up, which is not the same as false; the
    // two callers treat it differently.
    Result<bool> would_run(std::string_view id) const { return TRY(check(id)).fit != java::PlatformFit::unsupported; }

private:
    Judge(const meta::MetaClient& meta, const java::JavaContext& java,
          std::shared_ptr<const meta::VersionManifest> manifest)
        : meta_(meta),
          host_(java.host()),
          manifest_(std::move(manifest)),
          runtimes_(java.fetch_java_runtime_index().value_or(nullptr))
    {
    }

    const meta::MetaClient& meta_;
    const HostPlatform& host_;
    std::shared_ptr<const meta::VersionManifest> manifest_;
    /// Null when it cannot be had.
    std::shared_ptr<const java::RuntimeIndex> runtimes_;
};

/// Gives up at the first document that cannot be fetched: the hosts are down, and each further one would wait too.
std::optional<std::string> newest_playable_release(const Judge& judge)
{
    for (const auto& id : release_version_ids(judge.manifest(), releases_to_recommend_from)) {
        const auto runs = judge.would_run(id);
        if (!runs) {
            break;
        }
        if (*runs) {
            return id;
        }
    }
    return std::nullopt;
}

std::vector<std::string> suggest_versions(const Judge& judge)
{
    auto candidates = release_version_ids(judge.manifest(), releases_to_suggest_from);
    candidates.insert(candidates.end(), classic_versions.begin(), classic_versions.end());
    std::vector<std::string> suggestions;
    for (const auto& id : candidates) {
        // Tested before the judge is asked, so once two are found no more documents are loaded.
        // The count drops a classic version already taken from the releases.
        const bool wanted = suggestions.size() < max_suggestions && std::ranges::count(suggestions, id) == 0;
        // A version that cannot be looked up is passed over and the loop goes on, unlike in
        // `newest_playable_release`.
        if (wanted && judge.would_run(id).value_or(false)) {
            suggestions.push_back(id);
        }
    }
    return suggestions;
}

std::string label_of(const HostPlatform& host)
{
    return platform_display_label(host.os, host.game_arch);
}

std::uint32_t count_enabled_mods(const Instance& instance)
{
    return static_cast<std::uint32_t>(std::ranges::count_if(instance.content, [](const InstalledContent& entry) {
        return entry.content_type == ContentKind::mod && entry.enabled;
    }));
}

} // namespace

Result<RecommendedVersion> recommend_version(const meta::MetaClient& meta, const java::JavaContext& java)
{
    const auto judge = TRY(Judge::prepare(meta, java));
    const auto& latest = judge.manifest().latest.release;
    // The latest stands in both when none of the releases tried would run and when the search was
    // cut short.
    return RecommendedVersion{newest_playable_release(judge).value_or(latest), latest, label_of(java.host())};
}

Result<PlayCheck> check_playable(const meta::MetaClient& meta, const java::JavaContext& java, const Instance& instance,
                                 launch::Megabytes ram_mb)
{
    PlayCheck result{.platform_label = label_of(java.host()), .mc = instance.mc};
    launch::HeapRequest heap{.memory = instance.memory_mb, .ram_mb = ram_mb == 0 ? assumed_ram_mb : ram_mb};
    // With a Java of the player's choice nothing is fetched and `compat` stays empty.
    if (std::holds_alternative<JavaAuto>(instance.java)) {
        const auto judge = TRY(Judge::prepare(meta, java));
        const auto& compat = result.compat.emplace(TRY(judge.check(instance.loader_profile_id.value_or(instance.mc))));
        // Has to be set before `memory_warnings` reads `heap` below.
        heap.java32 = compat.arch == Arch::x86 || compat.arch == Arch::arm32;
        if (compat.fit == java::PlatformFit::unsupported) {
            result.suggest = suggest_versions(judge);
        }
    }
    result.ram = launch::memory_warnings(heap, count_enabled_mods(instance));
    return result;
}

} // namespace q7::app
