/*
 * Asks the source service, or the launcher's own answers in its place, which software is switched
 * off, which versions it has and which file to download. Each question is a path such as
 * /server/paper/versions; source_get decides who answers it, and the JSON body has the same shape
 * either way, so the parsing does not differ. Software ids and versions are checked before they go
 * into a path, and a build comes back only with an https URL.
 */
#include "q7-server/source.hpp"

#include "q7-net/get.hpp"
#include "q7-server/software.hpp"
#include "q7-server/source_answers.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::server {

namespace {

constexpr Duration catalog_max_age = 600s;
constexpr std::size_t max_version_length = 40;

using answers::Catalog, answers::Versions;

bool is_version_text(std::string_view mc)
{
    // The version goes unescaped into a query, so characters such as & # / and space must fail
    // here. The cast comes first because isalnum is undefined for a negative char, and the 0x80
    // test keeps the locale from admitting other letters.
    return !mc.empty() && mc.size() <= max_version_length && std::ranges::all_of(mc, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x80 && std::isalnum(byte) != 0) || c == '.' || c == '_' || c == '+' || c == '-';
    });
}

std::string url_of(const SourceContext& context, std::string_view path)
{
    // Without a service the result is never fetched and only names the source in parse errors, as
    // in korvane:/server/paper/versions.
    return fmt::format("{}{}", context.service.value_or("korvane:"), path);
}

} // namespace

Result<std::string> source_get(const SourceContext& context, const std::string& path)
{
    if (!context.service) {
        return answer_from_public_sources(context, path);
    }
    return net::get_with_retry(context.http, {url_of(context, path)});
}

std::vector<std::string> disabled_sources(const SourceContext& context)
{
    const auto read = [&]() -> Result<std::vector<std::string>> {
        const auto url = url_of(context, "/");
        Catalog catalog;
        const auto read_catalog = [&](std::string_view bytes) -> Result<void> {
            catalog = TRY(json::parse<Catalog>(bytes, url));
            return {};
        };
        if (context.service) {
            const auto cache = context.paths.meta_dir() / "src" / "catalog.json";
            TRY(net::get_cached_fresh(catalog_max_age, context.http, url, cache, read_catalog));
        } else {
            TRY(read_catalog(TRY(answer_from_public_sources(context, "/"))));
        }
        std::vector<std::string> off;
        for (auto& item : catalog.sources) {
            if (item.status != "on") {
                off.push_back(std::move(item.id));
            }
        }
        return off;
    };
    return read().value_or(std::vector<std::string>{"github"});
}

Result<std::vector<std::string>> software_versions(const SourceContext& context, std::string_view software)
{
    TRY(find_software(software));
    const auto path = fmt::format("/server/{}/versions", software);
    return TRY(json::parse<Versions>(TRY(source_get(context, path)), url_of(context, path))).versions;
}

Result<Build> fetch_build(const SourceContext& context, std::string_view software, std::string_view mc)
{
    TRY(find_software(software));
    if (!is_version_text(mc)) {
        return ErrorInfo(ErrorCode::other, "invalid version").with_detail("mc", mc);
    }
    const auto path = fmt::format("/server/{}/build?mc={}", software, mc);
    auto bytes = source_get(context, path);
    // Both ways of answering report a missing build as status 404, which becomes not_found; other
    // errors pass on through the TRY below.
    if (!bytes && bytes.error().detail("status") == "404") {
        return ErrorInfo(ErrorCode::not_found, "this server software has no build for this version")
            .with_detail("software", software)
            .with_detail("mc", mc);
    }
    auto build = TRY(json::parse<Build>(TRY(std::move(bytes)), url_of(context, path)));
    if (!build.url.starts_with("https://")) {
        return ErrorInfo(ErrorCode::other, "server download URL must be https").with_detail("url", build.url);
    }
    return build;
}

} // namespace q7::server
