#pragma once

// Which addresses from a catalog may be shown, opened or downloaded.

#include <string_view>

namespace q7::content {

/// A plain https link to the maker's domain or one of its subdomains: no port, no user, at most 2048 bytes, and no
/// white space, control character, quote, angle bracket or backslash.
bool is_korvane_url(std::string_view url);
/// The same, or such a link to the maker's file host.
bool is_korvane_download_url(std::string_view url);

/// Such a link, of at most 1024 bytes, to CurseForge's site.
bool is_cf_page_url(std::string_view url);
/// A file on one of CurseForge's file hosts, which may be fetched without asking the gateway.
bool is_cf_cdn_url(std::string_view url);
/// Where the gateway may redirect a download: CurseForge's own domains. A port of this machine also passes while
/// `Q7_TEST_LOOPBACK_DOWNLOADS` is "1", as it is for tests whose hosts stand on it.
bool is_allowed_cf_download_url(std::string_view url);

/// Where a download ticket may point: any https host, or this machine as above.
bool is_allowed_ticket_url(std::string_view url);

/// Whether the front end may load it as a picture.
bool is_https_url(std::string_view url);

} // namespace q7::content
