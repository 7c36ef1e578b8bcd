/*
 * Asks a mirror once for a document and sorts the reply into a body, "not modified" or a failure,
 * so that the caller can fall back without handling errors. A tag returned with a body can be
 * passed in on a later call to revalidate the copy. Package URLs are translated separately, by
 * pattern.
 */
#include "q7-meta/mirror.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/url.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::meta {
namespace {

/// A tag is sent back as a header, so one that a header cannot hold is dropped.
std::optional<std::string> etag_of(const net::Reply& reply)
{
    const auto etag = reply.header("etag");
    // Tab and printable ASCII pass. One control character or byte above "~" drops the whole tag.
    const auto visible = [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); };
    return etag && std::ranges::all_of(*etag, visible) ? std::optional<std::string>(*etag) : std::nullopt;
}

} // namespace

MirrorAnswer conditional_get(const net::HttpClient& http, const std::string& url,
                             const std::optional<std::string>& etag)
{
    net::Request request{.url = url};
    if (etag) {
        // A line break left at the end of a stored tag would spoil the header.
        request.headers.push_back({"If-None-Match", std::string(text::trim(*etag))});
    }
    auto reply = http.send(request);
    if (reply && reply->ok()) {
        // Only the body is moved out, so the headers are still there when `etag_of` reads them.
        return {.outcome = MirrorAnswer::Outcome::body, .body = std::move(reply->body), .etag = etag_of(*reply)};
    }
    // Counts only if a tag was sent: without one the caller has no copy that the answer could
    // refer to.
    if (reply && etag && reply->status == net::status::not_modified) {
        return {.outcome = MirrorAnswer::Outcome::not_modified};
    }
    return {.outcome = MirrorAnswer::Outcome::failed};
}

std::optional<std::string> mirror_package_url(std::string_view mirror_base, std::string_view url)
{
    static const Regex package(fmt::format(R"((?:{}|{})/v1/packages/([[:xdigit:]]{{40}})/([^/]*\.json))",
                                           Regex::escape(endpoints::mojang_meta),
                                           Regex::escape(endpoints::mojang_launcher_meta)));
    const auto match = package.match(url);
    if (!match) {
        return std::nullopt;
    }
    // Group 1 is the 40-digit hash and group 2 the file name, so
    // ".../v1/packages/<hash>/1.20.json" becomes "<mirror_base>/packages/<hash>/1.20.json".
    return fmt::format("{}/packages/{}/{}", mirror_base, (*match)[1], net::percent_encode((*match)[2]));
}

} // namespace q7::meta
