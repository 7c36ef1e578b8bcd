#pragma once

#include "q7-base/guarded.hpp"
#include "q7-meta/manifest.hpp"
#include "q7-meta/repositories.hpp"
#include "q7-model/paths.hpp"
#include "q7-net/http_client.hpp"

namespace q7::meta {

/// How long cached metadata is used without asking again: `Q7_META_TTL_S`, else ten minutes.
std::chrono::seconds meta_cache_ttl();

struct MetaConfig {
    std::string manifest_url{endpoints::version_manifest};
    /// Asked before Mojang's hosts. Whatever goes wrong with it is passed over in silence.
    std::optional<std::string> mirror_base = endpoints::meta_mirror_base();
    std::chrono::seconds cache_ttl = meta_cache_ttl();
    Repositories repositories{};
};

struct FetchedManifest {
    /// Never null.
    std::shared_ptr<const VersionManifest> manifest;
    /// No host answered, and this is the copy of an earlier day.
    bool offline = false;
};

/// The way to the game's metadata. One serves the whole launcher, from any thread.
class MetaClient {
public:
    MetaClient(DataPaths paths, net::HttpClient http, MetaConfig config = {});

    const DataPaths& paths() const { return paths_; }
    const net::HttpClient& http() const { return http_; }
    const MetaConfig& config() const { return config_; }

    /// From memory or the cache file while that is fresh, else from the mirror, else from Mojang, else from the cache
    /// file of any age.
    Result<FetchedManifest> fetch_version_manifest() const;

private:
    struct Remembered {
        Deadline expires;
        std::shared_ptr<const VersionManifest> manifest;
    };

    Result<FetchedManifest> load_manifest() const;

    DataPaths paths_;
    net::HttpClient http_;
    MetaConfig config_;
    mutable Guarded<Remembered> remembered_;
};

} // namespace q7::meta
