/*
 * Tests the help offered for a crash: matching downloaded rules against logs, accepting or
 * refusing a rule's link, cleaning a single line, and picking evidence out of several logs. Rule
 * tests send JSON through the remote merge first, so find_local_similar sees rules as a download
 * would deliver them. Evidence tests mostly go through evidence_lines, which splits the extracted
 * text and checks its ending, and then compare lines or counts.
 */
#include "q7-base/text.hpp"
#include "q7-diag/similar.hpp"
#include "q7-model/endpoints.hpp"
#include "tests/support/expect.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace q7::diag {
namespace {

const std::string domain(endpoints::maker_domain());

CrashRuleSet downloaded(std::string_view url)
{
    // Doubled braces become single ones in fmt's output, and the link is the only value filled in.
    // In the raw string \\d reaches the JSON parser with both backslashes and becomes \d in the
    // pattern.
    const auto rule = fmt::format(R"json({{"id": "crashkv.a", "match": ["Boom (?P<x>\\d+)"], "explain": {{}},
        "title": "  A known boom ", "family": "mods", "url": "{}",
        "steps": ["one", "\n\t", " three ", "4", "5", "6", "seven"]}})json",
                                  url);
    return test::must(merge_remote_crash_rules(R"({"version": 1, "mode": "append", "rules": [)" + rule + "]}"));
}

TEST(Similar, ADownloadedRuleOffersItsHelp)
{
    const auto rules = downloaded("https://help." + domain + "/boom");
    const std::vector<LogSource> logs{{"latest.log", "x\nBoom 42\n"}};
    const auto similar = find_local_similar(std::nullopt, &rules, logs);
    ASSERT_TRUE(similar);
    EXPECT_EQ(similar->source, "local");
    EXPECT_EQ(similar->title, "A known boom");
    // The blank step is dropped before the limit of five applies: six remain, so only "seven"
    // falls off.
    EXPECT_EQ(similar->steps, (std::vector<std::string>{"one", "three", "4", "5", "6"}));
    EXPECT_EQ(similar->evidence, "Boom 42");

    // The same rules and logs give no help once this diagnosis exists, and none without a rule
    // set.
    EXPECT_FALSE(find_local_similar(Diagnosis{.rule_id = "jvm.heap_oom"}, &rules, logs));
    EXPECT_FALSE(find_local_similar(std::nullopt, nullptr, logs));
    // Only the scheme differs from the first case, so the link alone decides this result.
    const auto plain = downloaded("http://" + domain + "/boom");
    EXPECT_FALSE(find_local_similar(std::nullopt, &plain, logs));
}

TEST(Similar, OnlyTheMakersPagesAreLinked)
{
    // A subdomain must be joined by a dot: "help." in front passes and "evil" glued to the domain
    // doesn't. A user, a port or a space is refused even on the right host.
    for (const auto& [url, linked] : std::vector<std::pair<std::string, bool>>{
             {"https://" + domain + "/a", true},
             {"https://help." + domain + "/a?b#c", true},
             {"http://" + domain + "/a", false},
             {"https://user@" + domain + "/a", false},
             {"https://" + domain + ":444/a", false},
             {"https://" + domain + "/a b", false},
             {"https://" + domain + ".evil.example/a", false},
             {"https://evil" + domain + "/a", false},
             {"https://", false},
         }) {
        EXPECT_EQ(is_korvane_rule_url(url), linked) << url;
    }
}

TEST(Similar, CleanLinesLoseControlsBeforeTheyAreCut)
{
    // Tab, direction marks and newline go first, leaving "abcd" and two spaces, of which three
    // characters are kept. Cutting first would leave just "a".
    EXPECT_EQ(clean_line("\t\u200Eab\ncd\u202E  ", 3), "abc");
    // Outer spaces are trimmed after the cut: 200 characters include the two leading spaces, so
    // 198 remain.
    EXPECT_EQ(clean_line("  " + std::string(250, 'a'), 200).size(), 198U);
    EXPECT_EQ(clean_line(" \n ", 10), "");
}

// The returned views point into the static string, which the next call overwrites. Finish with one
// result before asking for another.
std::vector<std::string_view> evidence_lines(const std::vector<LogSource>& logs, std::size_t budget = 61440)
{
    static std::string evidence;
    evidence = extract_crash_evidence(logs, budget);
    EXPECT_TRUE(evidence.empty() || evidence.ends_with('\n'));
    return text::lines(evidence);
}

std::string frames(int count)
{
    std::string frames;
    for (int frame = 0; frame < count; ++frame) {
        // The number stands in both the method and the line, so a test can name one exact frame.
        frames += fmt::format("\tat lamps.Lamp.light{}(Lamp.java:{})\n", frame, frame);
    }
    return frames;
}

TEST(CrashEvidence, AMarkerBringsTwoLinesEitherSideAndFramesMarkNothing)
{
    const auto thrown =
        "one\ntwo\nthree\njava.lang.NullPointerException: Cannot invoke \"Lamp.light()\"\n" + frames(10);
    EXPECT_THAT(evidence_lines({{"latest.log", thrown}}),
                testing::ElementsAre("two", "three", "java.lang.NullPointerException: Cannot invoke \"Lamp.light()\"",
                                     "\tat lamps.Lamp.light0(Lamp.java:0)", "\tat lamps.Lamp.light1(Lamp.java:1)"));

    const auto framed = [](int between) {
        // If the frame after "Error two" counted as a marker for its "Exception", the second
        // "quiet" would be kept as well and the total would be 9.
        return "Error one\n" + frames(between) + "Error two\n\tat Exception.thrown(Exception.java:1)\nquiet\nquiet\n";
    };
    EXPECT_EQ(evidence_lines({{"latest.log", framed(4)}}).size(), 8U) << "every frame between two markers";
    // Frames 0 and 1 follow the first marker and 3 and 4 precede the second. With the two markers,
    // the last frame and one "quiet" that is 8 again.
    const auto five = evidence_lines({{"latest.log", framed(5)}});
    EXPECT_EQ(five.size(), 8U);
    EXPECT_EQ(std::ranges::count(five, "\tat lamps.Lamp.light2(Lamp.java:2)"), 0) << "the middle of five frames";
    EXPECT_THAT(evidence_lines({{"latest.log", "[main/INFO]: all well\n"}}), testing::IsEmpty());
}

TEST(CrashEvidence, CrashReportFirstEachLineOnceWithinTheBudget)
{
    const std::string hs_err = "#\n# A fatal error has been detected by the Java Runtime Environment:\n#\n"
                               "#  SIGSEGV (0xb) at pc=0x00007f3a, pid=4242, tid=4243\n#\n# Problematic frame:\n"
                               "# C  [libGL.so.1+0x1234]\n#\n";
    // The crash report is passed last and the launcher's log first, so the expected order can't
    // come from the order of the arguments.
    const auto lines = evidence_lines({{"launcher-log", "launcher: exit code 134"},
                                       {"latest.log", "   Caused by: lamps\n" + std::string(500, 'x') + " error\n"},
                                       {"hs_err", hs_err},
                                       {"crash-report", "Description: Rendering overlay\n   Caused by: lamps\n"}});
    EXPECT_EQ(lines.front(), "Description: Rendering overlay");
    EXPECT_EQ(std::ranges::count(lines, "   Caused by: lamps"), 1) << "written once, from the crash report, indented";
    EXPECT_NE(std::ranges::find(lines, "#  SIGSEGV (0xb) at pc=0x00007f3a, pid=4242, tid=4243"), lines.end());
    EXPECT_NE(std::ranges::find(lines, "# C  [libGL.so.1+0x1234]"), lines.end());
    // The long line has 506 characters and is cut to 400.
    EXPECT_EQ(text::char_count(lines[lines.size() - 2]), 400U);
    EXPECT_EQ(lines.back(), "launcher: exit code 134");

    const auto sixty = [](char c) { return "error " + std::string(54, c); };
    // Each line takes 61 bytes with its newline. Two need 122, over the budget of 100, so the
    // second is left out whole and not cut.
    EXPECT_EQ(extract_crash_evidence({{"latest.log", sixty('a') + "\n" + sixty('b') + "\n"}}, 100), sixty('a') + "\n");
}

} // namespace
} // namespace q7::diag
