/*
 * Pins down how q7mc links are parsed by turning each outcome into one string: the compact JSON of
 * a parsed link, or the name of the error. The first test covers links that are accepted; the
 * second pairs bad links with the single reason expected for each. As a link may break several
 * rules at once, that table also fixes which rule is reported first.
 */
#include "app/links/deep_link.hpp"

#include <gtest/gtest.h>

namespace q7::app {
namespace {

/// The link as the front end gets it, or the reason for refusing it.
std::string outcome_of(std::string_view url)
{
    const auto link = parse_deep_link(url);
    return link ? json::compact(*link) : std::string(enum_name(link.error()));
}

TEST(DeepLink, ReadsActionsAndShareCodes)
{
    // The scheme is accepted in upper case, and `ver` may come before `id`. The id is split at its
    // colon into `sub` and `slug`.
    EXPECT_EQ(outcome_of("Q7MC://v1/seed.play?ver=1.20.1&id=modrinth:abc"),
              R"({"kind":"action","action":"seed.play","sub":"modrinth","slug":"abc","ver":"1.20.1"})");
    EXPECT_EQ(outcome_of("q7mc://v1/tool.open?id=hub:a/b_c/d-e/4"),
              R"({"kind":"action","action":"tool.open","sub":"hub","slug":"a/b_c/d-e/4","ver":null})");
    EXPECT_EQ(outcome_of("q7mc://v1/i/Ab12"), R"({"kind":"code","code":"Ab12"})");
    // A slug may start with a hyphen when only digits follow: `-123` passes, while `hub:-12a`
    // below is a badId.
    EXPECT_TRUE(parse_deep_link("q7mc://v1/seed.play?id=seeds:-123"));
}

TEST(DeepLink, NamesTheFirstRuleThatALinkBreaks)
{
    const std::string play = "q7mc://v1/seed.play";
    // The first row breaks two rules: percent signs are bad characters too, as the `%41` row
    // shows, yet the length is what gets reported.
    const std::vector<std::pair<std::string, std::string>> cases{
        {play + "?id=a:" + std::string(500, '%'), "tooLong"},
        {play + "?id=a:b c", "badChars"},
        {play + "?id=a:é", "badChars"},
        {play + "?id=a:%41", "badChars"},
        {play + "?id=a:b&ver=1..2", "badChars"},
        {"q7mc:v1/i/abcd", "badScheme"},
        {"q7mc://", "badScheme"},
        {"q7mc:///v1/i/abcd", "badPath"},
        {"q7mc://V1/seed.play?id=a:b", "badPath"},
        {"q7mc://v1/x/abcd", "badPath"},
        {play + "?id=a:b//c", "badPath"},
        {"q7mc://v1/seed.Play?id=a:b", "unknownAction"},
        {play, "missingId"},
        {play + "?ver=1", "missingId"},
        {play + "?", "badQuery"},
        {play + "?id=a:b&&ver=1", "badQuery"},
        {play + "?Id=a:b", "unknownParam"},
        {play + "?id=a:b&id=a:c", "duplicateParam"},
        {play + "?id=ab", "badId"},
        {play + "?id=Hub:abc", "badId"},
        {play + "?id=hub-:abc", "badId"},
        {play + "?id=hub:-12a", "badId"},
        {play + "?id=hub:a/b/c/d/e", "badId"},
        {play + "?id=a:b&ver=.1", "badVersion"},
        {"q7mc://v1/i/abcd?", "unexpectedQuery"},
        {"q7mc://v1/i/abc", "badCode"},
        {"q7mc://v1/i/ab-cd", "badCode"},
    };
    for (const auto& [url, reason] : cases) {
        EXPECT_EQ(outcome_of(url), reason) << url;
    }
}

} // namespace
} // namespace q7::app
