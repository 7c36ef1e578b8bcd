// The source service's answers, made here from the software's public services when no service is configured.

#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/get.hpp"
#include "q7-server/public_builds.hpp"
#include "q7-server/software.hpp"
#include "q7-server/source.hpp"
#include "q7-server/source_answers.hpp"

#include <fmt/core.h>

namespace q7::server {

namespace {

using answers::Catalog, answers::Versions;

/// Each source of server software, on where it is answered here; the plugin catalogs, which it leaves out, stay on.
Result<std::string> catalog()
{
    Catalog catalog;
    for (const auto& software : software_sources()) {
        catalog.sources.push_back({std::string(software), built_without_service(software) ? "on" : "off"});
    }
    return json::compact(catalog);
}

/// The plugin catalogs, which the service relays unchanged but for Spiget's search, which lives elsewhere there.
std::optional<std::string> plugin_catalog_url(std::string_view path)
{
    if (const auto rest = text::strip_prefix(path, "/hangar/")) {
        return fmt::format("{}/{}", endpoints::hangar_api, *rest);
    }
    if (const auto rest = text::strip_prefix(path, "/spiget/search/")) {
        return fmt::format("{}/search/resources/{}", endpoints::spiget_api, *rest);
    }
    if (const auto rest = text::strip_prefix(path, "/spiget/")) {
        return fmt::format("{}/{}", endpoints::spiget_api, *rest);
    }
    if (const auto rest = text::strip_prefix(path, "/polymart/")) {
        return fmt::format("{}/{}", endpoints::polymart_api, *rest);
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
    const auto parts = rest && rest->first.empty() ? text::split_once(rest->second, "/") : std::nullopt;
    if (!parts || !find_software(parts->first)) {
        return no_public_answer(path);
    }
    const auto software = parts->first;
    if (parts->second == "versions") {
        return json::compact(Versions{TRY(public_versions(context, software))});
    }
    if (const auto query = text::split_once(parts->second, "build?mc="); query && query->first.empty()) {
        return json::compact(TRY(public_build(context, software, query->second)));
    }
    return no_public_answer(path);
}

} // namespace q7::server
