/*
 * Turns a library download into a file specification: its path below "libraries", its size and
 * digest, and the address to fetch it from.
 */
#include "q7-meta/library_files.hpp"

#include "q7-meta/maven.hpp"
#include "q7-net/url.hpp"

#include <algorithm>

namespace q7::meta {
namespace {

bool is_loopback(std::string_view host)
{
    const bool numeric = host.find_first_not_of("0123456789.") == std::string_view::npos;
    return host == "localhost" || host == "[::1]" || (numeric && host.starts_with("127."));
}

std::string over_https(const std::string& address)
{
    auto url = net::parse_url(address);
    // An address that can't be parsed, or has another scheme, is returned unchanged.
    if (!url || url->scheme != "http" || is_loopback(url->host)) {
        return address;
    }
    url->scheme = "https";
    return url->to_string();
}

} // namespace

Result<RelPath> download_path(const Download& download, std::string_view coordinate)
{
    return download.path ? normalize_rel_path(*download.path) : maven_path(coordinate);
}

Result<net::FileSpec> library_file_spec(const Download& download, std::string_view coordinate)
{
    const auto path = TRY(download_path(download, coordinate));
    net::FileSpec file{.path = RelPath::trusted("libraries") / path, .size = download.size};
    file.hashes.sha1 = download.sha1;
    if (!download.url.empty()) {
        // With a digest the content can be checked after the download, so the address stays as
        // given.
        file.urls.push_back(download.sha1 ? download.url : over_https(download.url));
    }
    return file;
}

} // namespace q7::meta
