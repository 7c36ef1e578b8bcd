// The source service's answers, made here from the software's public services when no service is configured.

#include "q7-base/text.hpp"
#include "q7-meta/meta_client.hpp"
#include "q7-meta/versions.hpp"
#include "q7-net/get.hpp"
#include "q7-net/request.hpp"
#include "q7-server/software.hpp"
#include "q7-server/source.hpp"
#include "q7-server/source_answers.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::server {

namespace {

/// What the launcher can build by itself; the catalogue switches every other family off.
constexpr std::array<std::string_view, 1> built_here{"vanilla"};

using answers::Catalog, answers::Versions;

ErrorInfo not_here(std::string_view path)
{
    return net::status_error(net::status::not_found, fmt::format("korvane:{}", path));
}

Result<std::string> catalog()
{
    Catalog catalog;
    for (const auto& software : software_sources()) {
        const bool on = std::ranges::count(built_here, software) > 0;
        catalog.sources.push_back({std::string(software), on ? "on" : "off"});
    }
    return json::compact(catalog);
}

Result<std::vector<std::string>> release_versions(const meta::MetaClient& meta)
{
    const auto fetched = TRY(meta.fetch_version_manifest());
    std::vector<std::string> releases;
    for (const auto& entry : fetched.manifest->versions) {
        if (entry.type == "release") {
            releases.push_back(entry.id);
        }
    }
    return releases;
}

Result<std::string> vanilla_build(const meta::MetaClient& meta, std::string_view mc)
{
    const auto fetched = TRY(meta.fetch_version_manifest());
    const auto* entry = fetched.manifest->find(mc);
    if (entry == nullptr) {
        return not_here(mc);
    }
    const auto version = TRY(meta::fetch_version_json(meta, *fetched.manifest, mc));
    const auto* server = version.download("server");
    if (server == nullptr) {
        return not_here(mc);
    }
    Build build{.software = "vanilla",
                .mc = std::string(mc),
                .build = std::string(mc),
                .channel = "release",
                .url = server->url,
                .filename = fmt::format("minecraft_server.{}.jar", mc),
                .sha1 = server->sha1,
                .size = server->size,
                .kind = "jar"};
    if (version.java_version) {
        build.java = version.java_version->major_version;
    }
    return json::compact(build);
}

/// The plugin catalogs, which the service relays unchanged but for Spiget's search, which lives elsewhere there.
std::optional<std::string> plugin_catalog_url(std::string_view path)
{
    if (const auto rest = text::strip_prefix(path, "/hangar/")) {
        return fmt::format("https://hangar.papermc.io/api/v1/{}", *rest);
    }
    if (const auto rest = text::strip_prefix(path, "/spiget/search/")) {
        return fmt::format("https://api.spiget.org/v2/search/resources/{}", *rest);
    }
    if (const auto rest = text::strip_prefix(path, "/spiget/")) {
        return fmt::format("https://api.spiget.org/v2/{}", *rest);
    }
    if (const auto rest = text::strip_prefix(path, "/polymart/")) {
        return fmt::format("https://api.polymart.org/v1/{}", *rest);
    }
    return std::nullopt;
}

} // namespace

Result<std::string> answer_from_public_sources(const SourceContext& context, std::string_view path)
{
    if (path == "/") {
        return catalog();
    }
    if (const auto relayed = plugin_catalog_url(path)) {
        return net::get_with_retry(context.http, {*relayed});
    }
    const auto rest = text::split_once(path, "/server/");
    if (!rest || !rest->first.empty()) {
        return not_here(path);
    }
    const auto parts = text::split_once(rest->second, "/");
    if (!parts || std::ranges::count(built_here, parts->first) == 0) {
        return not_here(path);
    }
    if (parts->second == "versions") {
        return json::compact(Versions{TRY(release_versions(context.meta))});
    }
    if (const auto query = text::split_once(parts->second, "build?mc="); query && query->first.empty()) {
        return vanilla_build(context.meta, query->second);
    }
    return not_here(path);
}

} // namespace q7::server
