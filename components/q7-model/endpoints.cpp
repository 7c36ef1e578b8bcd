/*
 * Works out the base URLs of the services that the program talks to. Defaults are built from one
 * domain, fixed at compile time, and many can be replaced by an environment variable through
 * `overridden`.
 */
#include "q7-model/endpoints.hpp"

#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"

#include <fmt/core.h>

namespace q7::endpoints {
namespace {

std::string maker_host(std::string_view label)
{
    return fmt::format("https://{}.{}", label, maker_domain());
}

std::optional<std::string> overridden(std::string_view variable)
{
    const auto value = os::env(variable).value_or("");
    const auto base = text::trim_end(text::trim(value), "/");
    return base.empty() || !text::is_valid_utf8(base) ? std::nullopt : std::optional<std::string>(base);
}

} // namespace

std::string modrinth_api()
{
    return overridden("Q7_MR_URL").value_or("https://api.modrinth.com/v2");
}

std::string_view maker_domain()
{
    return KVN_DOMAIN;
}

std::string maker_cdn_domain()
{
    return fmt::format("cdn.{}", maker_domain());
}

std::string contact_address()
{
    return fmt::format("contact@{}", maker_domain());
}

std::string maker_site()
{
    return fmt::format("https://{}", maker_domain());
}

std::string maker_api()
{
    return maker_host("api");
}

std::string maker_downloads()
{
    return maker_host("dl");
}

std::string maker_textures()
{
    return maker_host("textures");
}

std::string maker_reports()
{
    return maker_host("reports");
}

std::string web_base_url()
{
    return overridden("Q7_WWW_URL").value_or(maker_site());
}

std::string id_base_url()
{
    return overridden("Q7_ID_URL").value_or(maker_host("id"));
}

// The path belongs to the default only, so an override has to include its own.
std::string hub_api()
{
    return overridden("Q7_HUB_URL").value_or(maker_api() + "/hub/v1");
}

std::string curseforge_gateway()
{
    return overridden("Q7_CF_URL").value_or(maker_api() + "/cf/v1");
}

std::string source_api_url()
{
    return overridden("Q7_SRC_URL").value_or(maker_api() + "/src/v1");
}

bool has_source_service()
{
    // The reserved ending ".invalid" never resolves, so such a domain has no service unless one is
    // set explicitly.
    return overridden("Q7_SRC_URL") || !maker_domain().ends_with(".invalid");
}

std::optional<std::string> meta_api()
{
    auto base = overridden("Q7_META_API").value_or(maker_api() + "/meta/v1");
    // The word "off", in any case, disables the service. A blank variable does not: it selects the
    // default.
    return text::equals_ignore_case(base, "off") ? std::nullopt : std::optional(std::move(base));
}

std::optional<std::string> meta_mirror_base()
{
    const auto value = os::env("Q7_META_API");
    // Here a variable that is set but blank means no mirror, so it must be caught before
    // `meta_api` would treat it as unset.
    return value && text::trim(*value).empty() ? std::nullopt : meta_api();
}

std::vector<std::string> update_manifest_urls(std::string_view channel)
{
    // An override replaces both default addresses, and "{channel}" in it is filled in.
    if (const auto pattern = os::env_nonempty("Q7_UPDATE_ENDPOINT")) {
        return {text::replace_all(*pattern, "{channel}", channel)};
    }
    return {fmt::format("{}/{}/latest.json", maker_downloads(), channel),
            fmt::format("{}/release/{}/latest.json", maker_api(), channel)};
}

} // namespace q7::endpoints
