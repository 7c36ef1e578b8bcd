/*
 * Splits a Maven coordinate into views of the caller's text, and builds from them a repository
 * path or a key without the version. Both start from a Coordinate and look at its `well_formed`
 * before using the pieces, which must not outlive the text. The published digest is fetched
 * separately, by URL.
 */
#include "q7-meta/maven.hpp"

#include "q7-base/text.hpp"
#include "q7-net/get.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::meta {
namespace {

std::string_view without_extension(std::string_view coordinate)
{
    return coordinate.substr(0, coordinate.find('@'));
}

} // namespace

Coordinate::Coordinate(std::string_view text)
{
    if (const auto halves = text::split_once(text, "@")) {
        extension = halves->second;
    }
    // "@" and what follows are cut off first, or they would stick to the last piece: "a:b:1@zip"
    // gives "a", "b" and "1".
    auto pieces = text::split(without_extension(text), ":");
    well_formed = pieces.size() >= 3 && std::ranges::none_of(pieces, &std::string_view::empty);
    // Comes after the check, because the padding adds an empty piece to "a:b:1", which the check
    // would refuse. A fifth piece is dropped.
    pieces.resize(4);
    group = pieces[0];
    artifact = pieces[1];
    version = pieces[2];
    classifier = pieces[3];
}

Result<RelPath> maven_path(std::string_view coordinate)
{
    const Coordinate name(coordinate);
    if (!name.well_formed) {
        return ErrorInfo(ErrorCode::parse, "invalid maven coordinate").with_detail("name", coordinate);
    }
    // "a.b:c:1:d@zip" becomes "a/b/c/1/c-1-d.zip"; without a classifier its dash goes too.
    return normalize_rel_path(fmt::format("{0}/{1}/{2}/{1}-{2}{3}{4}.{5}", text::replace_all(name.group, ".", "/"),
                                          name.artifact, name.version, name.classifier.empty() ? "" : "-",
                                          name.classifier, name.extension));
}

std::string library_key(std::string_view coordinate)
{
    const Coordinate name(coordinate);
    if (!name.well_formed) {
        return std::string(without_extension(coordinate));
    }
    return fmt::format("{}:{}{}{}", name.group, name.artifact, name.classifier.empty() ? "" : ":", name.classifier);
}

Result<Sha1> fetch_published_sha1(const net::HttpClient& http, const std::string& url)
{
    const auto digest_url = url + ".sha1";
    const auto body = TRY(net::get_with_retry(http, {digest_url}));
    const auto sha1 = Sha1::parse_published(body);
    return sha1 ? sha1 : sha1.error().with_detail("url", digest_url);
}

} // namespace q7::meta
