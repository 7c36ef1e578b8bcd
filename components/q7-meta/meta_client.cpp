#include "q7-meta/meta_client.hpp"

#include "q7-meta/mirror.hpp"
#include "q7-net/get.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::meta {
namespace {

constexpr std::chrono::seconds default_cache_ttl = 10min;
/// As good as for ever, and still safe to add to a clock's reading.
constexpr std::chrono::seconds longest_cache_ttl = std::chrono::years(100);

using SharedManifest = std::shared_ptr<const VersionManifest>;

Result<SharedManifest> parse_manifest(std::string_view bytes, std::string_view source)
{
    auto manifest = TRY(json::parse<VersionManifest>(bytes, source));
    return std::make_shared<const VersionManifest>(std::move(manifest));
}

/// The manifest's file. Its modification time is when a host last vouched for it. The mirror and Mojang have ETags of
/// their own, in a file each, and neither may be offered for a body that came from the other.
class ManifestCache {
public:
    explicit ManifestCache(const DataPaths& paths) : file_(paths.meta_dir() / "version_manifest_v2.json") {}

    const fs::path& file() const { return file_; }

    bool younger_than(std::chrono::seconds ttl) const
    {
        const auto info = os::file_info(file_);
        return info && info->modified <= now() && now() - info->modified < ttl;
    }

    /// Null when it is missing or damaged.
    SharedManifest read() const
    {
        const auto bytes = os::read_file(file_);
        return bytes ? parse_manifest(*bytes, file_.native()).value_or(nullptr) : nullptr;
    }

    std::optional<std::string> mirror_etag() const
    {
        return os::read_file_if_exists(mirror_etag_file()).value_or(std::nullopt);
    }

    Result<void> replace_with(const MirrorAnswer& answer) const
    {
        TRY(os::write_file_atomic(file_, answer.body));
        // A tag that cannot be kept only costs a download.
        (void)os::remove_file_if_exists(os::path_with_suffix(file_, ".etag"));
        (void)(answer.etag ? os::write_file_atomic(mirror_etag_file(), *answer.etag)
                           : os::remove_file_if_exists(mirror_etag_file()));
        return {};
    }

    void forget_mirror_etag() const { (void)os::remove_file_if_exists(mirror_etag_file()); }
    void mark_fresh() const { (void)os::set_modified(file_, now()); }

private:
    fs::path mirror_etag_file() const { return os::path_with_suffix(file_, ".q7etag"); }

    fs::path file_;
};

/// Null when the mirror is of no use. A body that is no manifest leaves the cache as it was.
SharedManifest ask_mirror(const net::HttpClient& http, const std::string& mirror_base, const ManifestCache& cache)
{
    const auto url = mirror_base + "/mojang/version_manifest_v2.json";
    const auto answer = conditional_get(http, url, os::is_file(cache.file()) ? cache.mirror_etag() : std::nullopt);
    if (answer.outcome == MirrorAnswer::Outcome::failed) {
        return nullptr;
    }
    if (answer.outcome == MirrorAnswer::Outcome::not_modified) {
        return cache.read();
    }
    const auto manifest = parse_manifest(answer.body, url);
    return manifest && cache.replace_with(answer) ? *manifest : nullptr;
}

} // namespace

std::chrono::seconds meta_cache_ttl()
{
    const auto given = net::parse_decimal(os::env("Q7_META_TTL_S").value_or(""));
    return given ? std::chrono::seconds(std::min<std::uint64_t>(*given, longest_cache_ttl.count())) : default_cache_ttl;
}

MetaClient::MetaClient(DataPaths paths, net::HttpClient http, MetaConfig config)
    : paths_(std::move(paths)), http_(std::move(http)), config_(std::move(config))
{
}

Result<FetchedManifest> MetaClient::fetch_version_manifest() const
{
    if (auto remembered = remembered_.copy(); remembered.manifest && Clock::now() < remembered.expires) {
        return FetchedManifest{.manifest = std::move(remembered.manifest)};
    }
    auto fetched = TRY(load_manifest());
    if (!fetched.offline) {
        *remembered_.lock() = {.expires = Clock::now() + config_.cache_ttl, .manifest = fetched.manifest};
    }
    return fetched;
}

Result<FetchedManifest> MetaClient::load_manifest() const
{
    const ManifestCache cache(paths_);
    if (auto fresh = cache.younger_than(config_.cache_ttl) ? cache.read() : nullptr) {
        return FetchedManifest{.manifest = std::move(fresh)};
    }
    if (auto mirrored = config_.mirror_base ? ask_mirror(http_, *config_.mirror_base, cache) : nullptr) {
        cache.mark_fresh();
        return FetchedManifest{.manifest = std::move(mirrored)};
    }

    SharedManifest manifest;
    const auto fetched =
        TRY(net::get_cached(http_, config_.manifest_url, cache.file(), [&](std::string_view bytes) -> Result<void> {
            manifest = TRY(parse_manifest(bytes, config_.manifest_url));
            return {};
        }));
    if (!fetched.from_cache) {
        cache.forget_mirror_etag();
    }
    return FetchedManifest{.manifest = std::move(manifest), .offline = fetched.stale};
}

} // namespace q7::meta
