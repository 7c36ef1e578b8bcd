/*
 * Pins down the URL functions by example: how a URL reads once it is parsed and rebuilt, which
 * texts are refused, and how encoding and queries treat reserved, broken and empty input.
 */
#include "q7-net/url.hpp"

#include <gtest/gtest.h>

namespace q7::net {
namespace {

TEST(Url, IsTakenApartAndNormalised)
{
    const auto url = parse_url("HTTPS://me@Files.Example.org:443/a/../My Mod%2B.jar?x=1#top").value();
    EXPECT_TRUE(url.has_credentials);
    // The credentials, the usual port 443 and the pair "a/.." are gone and the blank has become
    // "%20", while the "%2B" that came encoded is not encoded again.
    EXPECT_EQ(url.to_string(), "https://files.example.org/My%20Mod%2B.jar?x=1#top");
    EXPECT_TRUE(url.is_within("example.org"));
    EXPECT_TRUE(url.is_within("files.example.org"));
    // The host does end in this text, but what stands before it, "files.ex", does not end in a
    // dot.
    EXPECT_FALSE(url.is_within("ample.org"));

    EXPECT_EQ(parse_url("q7mc://play:7").value().to_string(), "q7mc://play:7/");
    EXPECT_EQ(resolve_url("http://a.org:81/b/c?d", "../e").value().to_string(), "http://a.org:81/e");
}

TEST(Url, RefusesWhatIsRelativeOrMisleading)
{
    using namespace std::string_view_literals;
    // The `sv` literals carry their length, so the text with a zero byte reaches the parser whole.
    for (const auto text : {""sv, "example.org/a"sv, "/a"sv, "https://"sv, "https://a b.org"sv, "https://a.org/\n"sv,
                            "https://a.org\0.b.org"sv, "https://a.org\\@b.org/"sv, "https://a.org:99999"sv}) {
        EXPECT_FALSE(parse_url(text)) << text;
    }
}

TEST(Url, PercentEncodingAndQueries)
{
    EXPECT_EQ(percent_encode("a-._~ +/é"), "a-._~%20%2B%2F%C3%A9");
    EXPECT_EQ(percent_decode("%41%2f+%zz%4"), "A/+%zz%4");
    EXPECT_EQ(decode_query_value("a+%2B%ff"), "a +\uFFFD");

    auto query = Query().add("q", "a&b").add("page", 2).add_nonempty("mc", "").add_list("ids", {"x,y", "z"});
    EXPECT_EQ(query.after("/s"), "/s?q=a%26b&page=2&ids=x%2Cy,z");
    EXPECT_EQ(Query().add_list("ids", {}).after("/s"), "/s");
    EXPECT_EQ(parse_query("q=a%26b=c&flag"), (decltype(parse_query("")){{"q", "a&b=c"}, {"flag", ""}}));
}

} // namespace
} // namespace q7::net
