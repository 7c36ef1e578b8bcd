/*
 * Decides by plain string tests what the launcher's windows may load and who may post commands,
 * and supplies the security policy and media types for embedded files. The rules for windows build
 * on `is_app_url`, which tells the launcher's own pages from all others.
 */
#include "app/pages/page_policy.hpp"

#include "q7-base/text.hpp"
#include "q7-content/links.hpp"
#include "q7-model/endpoints.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7::app {

bool is_app_url(std::string_view url)
{
    const auto path = text::strip_prefix(url, app_origin);
    return path && path->starts_with('/');
}

bool may_navigate(PageRule rule, std::string_view url)
{
    if (rule == PageRule::own_pages) {
        return is_app_url(url);
    }
    // Tools build frames of their own, which start blank or from a blob.
    const bool remote = url.starts_with("https://") || url.starts_with("about:") || url.starts_with("blob:");
    return remote || (rule == PageRule::framed_tool && is_app_url(url));
}

bool may_show(PageRule rule, std::string_view url, bool top_frame)
{
    switch (rule) {
    case PageRule::own_pages:
        return is_app_url(url);
    case PageRule::framed_tool:
        // A page of ours inside the tool's frame would run with the tool window's rights.
        return top_frame ? is_app_url(url) : !is_app_url(url);
    case PageRule::direct_tool:
        // For frames this refuses our own pages and nothing else. A `file:` or `http:` URL passes
        // here and is stopped by `may_navigate`, so both answers are needed.
        return top_frame ? content::is_korvane_url(url) : !is_app_url(url);
    }
    // Reached only with a value outside the enumeration, for which nothing may be shown.
    return false;
}

bool may_call_commands(std::string_view method, std::string_view origin)
{
    // An Origin header carries no path, so it must equal the origin exactly, with no slash after
    // it.
    return method == "POST" && origin == app_origin;
}

std::string content_security_policy(std::vector<std::string_view> script_hashes)
{
    // Sorted so that the policy's text does not depend on the order in which the hashes are
    // passed.
    std::ranges::sort(script_hashes);
    std::string scripts = "'self'";
    for (const auto hash : script_hashes) {
        scripts += fmt::format(" 'sha256-{}'", hash);
    }
    // The maker's domain appears twice because the wildcard form covers subdomains but not the
    // bare domain.
    return fmt::format("default-src 'self'; script-src {0}; img-src 'self' data: https: q7bg:; style-src 'self'; "
                       "font-src 'self'; connect-src ipc:; object-src 'none'; base-uri 'none'; form-action 'none'; "
                       "frame-src https://{1} https://*.{1}; frame-ancestors 'none'",
                       scripts, endpoints::maker_domain());
}

std::string_view content_type_of(std::string_view path)
{
    static constexpr auto types = std::to_array<text::Halves>({
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".woff2", "font/woff2"},
    });
    const auto* known = std::ranges::find_if(types, [&](const auto& type) { return path.ends_with(type.first); });
    return known == types.end() ? "application/octet-stream" : known->second;
}

} // namespace q7::app
