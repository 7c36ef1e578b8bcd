/*
 * Holds the shared settings for Java work and fetches Mojang's runtime index. The index is looked
 * up in memory first, then through the cached download, and callers share one immutable copy.
 */
#include "q7-java/java_context.hpp"

#include "q7-base/log.hpp"
#include "q7-net/get.hpp"

namespace q7::java {

std::vector<std::string> official_vendor_origins()
{
    std::vector<std::string> origins;
    origins.reserve(endpoints::java_vendor_hosts.size());
    for (const auto host : endpoints::java_vendor_hosts) {
        origins.push_back(fmt::format("https://{}", host));
    }
    return origins;
}

JavaContext::JavaContext(DataPaths paths, net::HttpClient http, JavaConfig config)
    : paths_(std::move(paths)), http_(std::move(http)), config_(std::move(config))
{
}

Result<std::shared_ptr<const RuntimeIndex>> JavaContext::fetch_java_runtime_index() const
{
    const auto started = Clock::now();
    // The lock isn't held while downloading, so threads that find the index expired together may
    // each fetch it.
    if (const auto known = remembered_.copy(); known.index && started < known.expires) {
        return known.index;
    }
    const auto& url = config_.runtime_index_url;
    std::shared_ptr<const RuntimeIndex> index;
    const auto fetched = TRY(net::get_cached_fresh(
        config_.index_ttl, http_, url, cache_dir() / "all.json", [&](std::string_view bytes) -> Result<void> {
            index = std::make_shared<const RuntimeIndex>(TRY(json::parse<RuntimeIndex>(bytes, url)));
            return {};
        }));
    // A stale answer is returned but not remembered, so the next call tries for a fresh one
    // instead of keeping it for a full TTL.
    if (!fetched.stale) {
        *remembered_.lock() = {deadline_in(config_.index_ttl), index};
    }
    if (log::timing_enabled()) {
        log::line("[q7-timing] java all.json {} ms (đệm {})", elapsed_since(started).count(), fetched.from_cache);
    }
    return index;
}

} // namespace q7::java
