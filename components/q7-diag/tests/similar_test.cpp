#include "q7-base/text.hpp"
#include "q7-diag/similar.hpp"
#include "q7-model/endpoints.hpp"
#include "tests/support/expect.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace q7::diag {
namespace {

const std::string domain(endpoints::maker_domain());

CrashRuleSet downloaded(std::string_view url)
{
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
    EXPECT_EQ(similar->steps, (std::vector<std::string>{"one", "three", "4", "5", "6"}));
    EXPECT_EQ(similar->evidence, "Boom 42");

    EXPECT_FALSE(find_local_similar(Diagnosis{.rule_id = "jvm.heap_oom"}, &rules, logs));
    EXPECT_FALSE(find_local_similar(std::nullopt, nullptr, logs));
    const auto plain = downloaded("http://" + domain + "/boom");
    EXPECT_FALSE(find_local_similar(std::nullopt, &plain, logs));
}

TEST(Similar, OnlyTheMakersPagesAreLinked)
{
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
    EXPECT_EQ(clean_line("\t\u200Eab\ncd\u202E  ", 3), "abc");
    EXPECT_EQ(clean_line("  " + std::string(250, 'a'), 200).size(), 198U);
    EXPECT_EQ(clean_line(" \n ", 10), "");
}

TEST(CrashEvidence, KeepsTellingLinesOnceAndWithinTheLimit)
{
    std::string log = "[12:00:01] [main/INFO]: Loading 3 mods\njava.lang.IllegalStateException: Lamp broke\n";
    for (int frame = 0; frame < 30; ++frame) {
        log += fmt::format("\tat lamps.Lamp.light{}(Lamp.java:{})\n", frame, frame);
    }
    log += "Caused by: java.io.IOException: " + std::string(500, 'x') + "\nError loading mods\nError loading mods\n";
    const auto evidence = extract_crash_evidence({{"latest.log", log}}, 61440);
    const auto lines = text::lines(evidence);
    EXPECT_EQ(lines.front(), "java.lang.IllegalStateException: Lamp broke");
    EXPECT_EQ(std::ranges::count_if(lines, [](auto line) { return line.starts_with("at "); }), 20);
    EXPECT_EQ(lines[lines.size() - 2].size(), 400);
    EXPECT_EQ(lines.back(), "Error loading mods");

    const auto cut = extract_crash_evidence({{"latest.log", log}}, 120);
    EXPECT_LT(cut.size(), 120);
    EXPECT_TRUE(evidence.starts_with(cut));
    EXPECT_EQ(extract_crash_evidence({{"latest.log", "[main/INFO]: all well\n"}}, 61440), "");
}

} // namespace
} // namespace q7::diag
