/*
 * Decides from its text whether an address may be shown, opened or fetched. The stricter checks
 * take the host through `link_host`, which gives an empty string for a link that is too long, has
 * an unwanted character or isn't plain https; that empty host then matches no domain. Download
 * redirects and tickets have looser rules, and both also accept a loopback address while the test
 * flag is set.
 */
#include "q7-content/links.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/url.hpp"
#include "q7-os/environment.hpp"

#include <algorithm>

namespace q7::content {
namespace {

constexpr std::string_view https_prefix = "https://";
constexpr std::size_t max_link_bytes = 2048;
constexpr std::size_t max_cf_page_bytes = 1024;

bool has_misleading_char(std::string_view url)
{
    return std::ranges::any_of(text::to_chars(url), [](char32_t c) {
        return text::is_unicode_space(c) || text::is_control(c) || std::u32string_view(U"\"'<>\\").contains(c);
    });
}

/// The host in lower case; empty unless `url` is https and names neither a user nor a port.
std::string https_host(std::string_view url)
{
    const auto rest = text::strip_prefix(url, https_prefix).value_or("");
    const auto authority = rest.substr(0, rest.find_first_of("/?#"));
    return authority.find_first_of("@:\\") == std::string_view::npos ? text::to_lower(authority) : std::string();
}

std::string link_host(std::string_view url, std::size_t max_bytes)
{
    return url.size() > max_bytes || has_misleading_char(url) ? std::string() : https_host(url);
}

bool lies_within(std::string_view host, std::string_view domain)
{
    // What stands before the domain must be nothing or end in a dot. For the domain "example.com",
    // "cdn.example.com" leaves "cdn." and passes, while "notexample.com" leaves "not" and fails.
    const auto before = text::strip_suffix(host, domain);
    return before && !host.starts_with('.') && (before->empty() || before->ends_with('.'));
}

/// A port of this machine, which stands in for the catalogs' file hosts in tests only.
bool is_test_loopback_url(std::string_view text)
{
    if (!os::env_flag("Q7_TEST_LOOPBACK_DOWNLOADS") || !text.starts_with("http://127.0.0.1:") || text.contains('@')) {
        return false;
    }
    const auto url = net::parse_url(text);
    return url && url->host == "127.0.0.1" && !url->has_credentials;
}

} // namespace

bool is_korvane_url(std::string_view url)
{
    return lies_within(link_host(url, max_link_bytes), endpoints::maker_domain());
}

bool is_korvane_download_url(std::string_view url)
{
    return is_korvane_url(url) || lies_within(link_host(url, max_link_bytes), endpoints::maker_cdn_domain());
}

bool is_cf_page_url(std::string_view url)
{
    const auto host = link_host(url, max_cf_page_bytes);
    const auto before = text::strip_suffix(host, endpoints::curseforge_domain);
    // Only the bare domain and these two subdomains pass. A host outside the domain gives no
    // value, which equals none of the three strings.
    return before == "" || before == "www." || before == "legacy.";
}

bool is_cf_cdn_url(std::string_view url)
{
    // The first group takes everything up to the slash, a port included, and has to equal a listed
    // host exactly; a subdomain of a listed host doesn't count.
    static const Regex shape("https://([^/?#@]+)/files/[0-9]{1,10}/[0-9]{1,10}/[^?#@]+");
    const auto match = shape.match(url);
    return match && std::ranges::count(endpoints::curseforge_cdn_hosts, (*match)[1]) > 0;
}

bool is_allowed_cf_download_url(std::string_view url)
{
    const auto host = https_host(url);
    return lies_within(host, endpoints::curseforge_cdn_domain) || lies_within(host, endpoints::curseforge_domain) ||
           is_test_loopback_url(url);
}

bool is_allowed_ticket_url(std::string_view url)
{
    return is_https_url(url) || is_test_loopback_url(url);
}

bool is_https_url(std::string_view url)
{
    return url.starts_with(https_prefix) && url.size() > https_prefix.size();
}

} // namespace q7::content
