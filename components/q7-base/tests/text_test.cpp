/*
 * Checks the text, time, encoding, digest and regex helpers on inputs chosen for their edges:
 * multi-byte characters, malformed bytes, values out of range and empty matches. Each test stands
 * alone and shares no state with the others.
 */
#include "q7-base/clean.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-base/time.hpp"
#include "tests/support/expect.hpp"

namespace q7 {
namespace {

TEST(Text, NeverCutsInsideACharacter)
{
    // "aéb" has four bytes, as é takes two. A cut after two bytes would split é, so the result
    // shrinks to "a", and from the end to "b".
    EXPECT_EQ(text::first_chars("aéb", 2), "aé");
    EXPECT_EQ(text::first_bytes("aéb", 2), "a");
    EXPECT_EQ(text::last_bytes("aéb", 2), "b");
    EXPECT_EQ(text::trim("\u00a0 é\u3000\n"), "é");
    EXPECT_EQ(text::split_unicode_whitespace("\u00a0-Xmx2G\u00a0-Dé=1\u2003 \u3000x"),
              (std::vector<std::string_view>{"-Xmx2G", "-Dé=1", "x"}));
    EXPECT_EQ(text::split_unicode_whitespace(" \u00a0"), std::vector<std::string_view>{});
    EXPECT_EQ(text::trim_end("a \x80"), "a \x80");
    // The cut-off sequence e2 82 becomes one U+FFFD, but ed a0 80 becomes three, since a0 can
    // never follow ed and each byte is invalid by itself.
    EXPECT_EQ(text::to_valid_utf8("a\xe2\x82z\xed\xa0\x80"), "a\uFFFDz\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(text::truncate_300_chars(text::join(std::vector<std::string>(500, "é"), "")).size(), 600);
}

TEST(Text, CleansWhatComesFromOutside)
{
    // The limit counts the characters that are kept: the two control characters use up none of it.
    EXPECT_EQ(text::printable_prefix("a\a\u0085bc", 2), "ab");
    EXPECT_EQ(text::keep_printable_lines("a\r\nb\tc"), "a\nb\tc");
    EXPECT_EQ(text::strip_unsafe_name_chars("My:Thế/giới?"), "MyThếgiới");
    EXPECT_EQ(text::keep_alphanumerics("Ré-né ½ 2!"), "Réné½2");
    // é becomes one underscore, not one for each of its two bytes, and the slash becomes the
    // other.
    EXPECT_EQ(text::file_stem_prefix("A-é/b", 60), "A-__b");
}

TEST(Time, ReadsRfc3339AndWritesItInUtc)
{
    // Digits past the nanosecond are cut, not rounded: 1.9 ns gives 1 ns. Year 1 lies outside the
    // range and is moved to a limit in 1677.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-02-29T23:30:00-01:00", "2024-03-01T00:30:00Z"},
        {"1969-12-31T23:59:59.0000010Z", "1969-12-31T23:59:59.000001Z"},
        {"2024-01-01t00:00:00.0000000019z", "2024-01-01T00:00:00.000000001Z"},
        {"0001-01-01T00:00:00Z", "1677-09-21T00:12:45Z"},
    };
    for (const auto& [given, written] : cases) {
        EXPECT_EQ(to_rfc3339(parse_rfc3339(given).value()), written);
    }
    for (const auto* bad : {"2024-01-01T00:00:00", "2024-13-01T00:00:00Z", "2024-01-01T24:00:00Z", ""}) {
        EXPECT_FALSE(parse_rfc3339(bad)) << bad;
    }
}

TEST(Encoding, RoundTripsAndRefusesWhatIsMalformed)
{
    for (const std::string& bytes : {std::string(), std::string("\xff"), std::string("a\0", 2), std::string("abc")}) {
        EXPECT_EQ(from_base64(to_base64(bytes)), bytes);
        EXPECT_EQ(from_hex(to_hex(bytes)), bytes);
    }
    for (const auto* bad : {"abc", "a===", "a=bc", "ab c", "ab-_"}) {
        // Every text must be refused by both decoders; one acceptance fails the check.
        EXPECT_FALSE(from_base64(bad) || from_hex(bad)) << bad;
    }
    // Plain base64 would give "+/8=": the URL form swaps both symbols and drops the padding.
    EXPECT_EQ(to_base64url("\xfb\xff"), "-_8");
    EXPECT_EQ(Sha1::parse("A9993E364706816ABA3E25717850C26C9CD0D89D"), Sha1::of("abc"));
    EXPECT_FALSE(Sha1::parse("../3e364706816aba3e25717850c26c9cd0d89d00"));
}

TEST(Regex, FindsGroupsAndGetsPastEmptyMatches)
{
    const auto match = Regex(R"((?P<mod>\w+)(?:@(\d+))?)").search("[sodium]");
    EXPECT_EQ(match->named("mod"), "sodium");
    EXPECT_FALSE(match->took_part(2));
    // The matches are empty before a, "b", empty before c and empty at the end, so their lengths
    // 0, 1, 0, 0 land around the copied a and c.
    EXPECT_EQ(Regex("b*").replace_all("abc", [](const auto& found) { return std::to_string(found[0].size()); }),
              "0a10c0");
    EXPECT_FAILS(Regex::compile("("), ErrorCode::parse);
}

} // namespace
} // namespace q7
