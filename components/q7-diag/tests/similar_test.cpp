#include "q7-diag/similar.hpp"
#include "q7-model/endpoints.hpp"
#include "tests/support/expect.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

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

} // namespace
} // namespace q7::diag
