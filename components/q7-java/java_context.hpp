#pragma once

#include "q7-base/guarded.hpp"
#include "q7-java/runtime_index.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/paths.hpp"
#include "q7-model/platform.hpp"
#include "q7-net/http_client.hpp"

#include <memory>
#include <string>
#include <vector>

namespace q7::java {

/// "https://<host>" for each host that a vendor's build may come from.
std::vector<std::string> official_vendor_origins();

struct JavaConfig {
    HostPlatform host = host_platform();
    std::string runtime_index_url{endpoints::java_runtime_index};
    std::chrono::seconds index_ttl = meta::meta_cache_ttl();
    std::string adoptium_api{endpoints::adoptium_api};
    std::vector<std::string> vendor_origins = official_vendor_origins();
};

/// What all work with Java runtimes needs. One serves the whole launcher, from any thread.
class JavaContext {
public:
    JavaContext(DataPaths paths, net::HttpClient http, JavaConfig config = {});

    const DataPaths& paths() const { return paths_; }
    const net::HttpClient& http() const { return http_; }
    const JavaConfig& config() const { return config_; }
    const HostPlatform& host() const { return config_.host; }

    /// This machine, with the architecture that games are run as.
    Target own_target() const { return {host().os, host().game_arch}; }

    /// Where the answers of the Java services are kept.
    fs::path cache_dir() const { return paths_.meta_dir() / "java"; }

    /// From memory or the cache file while that is fresh, else from Mojang, else from the cache file of any age.
    /// Never null.
    Result<std::shared_ptr<const RuntimeIndex>> fetch_java_runtime_index() const;

private:
    struct RememberedIndex {
        Deadline expires;
        std::shared_ptr<const RuntimeIndex> index;
    };

    DataPaths paths_;
    net::HttpClient http_;
    JavaConfig config_;
    mutable Guarded<RememberedIndex> remembered_;
};

} // namespace q7::java
