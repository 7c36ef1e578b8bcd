/*
 * Checks the built-in rules on whole machines, each close to a limit or lacking a measurement, and
 * then single conditions against a small set of facts. A value of 0 or an unknown disk stands for
 * something that was not measured.
 */
#include "q7-perf/tiers.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::perf {
namespace {

using enum DiskKind;
using test::must;

TEST(Tiers, SortMachinesOnlyByWhatWasMeasured)
{
    const GpuInfo card{"NVIDIA GeForce RTX 3060", 8192};
    const GpuInfo card_of_unknown_size{"NVIDIA GeForce RTX 3060", 0};
    const GpuInfo built_in{"Intel UHD Graphics 620", 0};
    // The numbers are total memory, free memory and cores. With 8100 MB a hard disk gives "low",
    // being under 8300, while an unknown disk leaves "mid".
    const std::vector<std::pair<HardwareInfo, std::string>> cases{
        {{8100, 0, 4, {{"AMD Radeon RX 560", 2048}}, ssd}, "mid"},
        {{8100, 0, 4, {card}, hdd}, "low"},
        {{8100, 0, 4, {card}, unknown}, "mid"},
        {{7900, 0, 8, {built_in}, ssd}, "low"},
        {{7900, 0, 8, {{"AMD Radeon(TM) Graphics (Renoir)", 2048}}, ssd}, "low"},
        {{7900, 0, 8, {built_in, card_of_unknown_size}, ssd}, "mid"},
        {{16200, 0, 12, {card, built_in}, ssd}, "high"},
        {{16200, 0, 12, {}, ssd}, "mid"},
        {{16200, 0, 3, {card}, ssd}, "low"},
        {{0, 0, 8, {card}, ssd}, "mid"},
    };
    const auto rules = must(builtin_tier_rules());
    for (const auto& [hardware, tier] : cases) {
        EXPECT_EQ(classify_machine_tier(hardware, rules), tier) << json::compact(hardware);
    }
    // The override must match exactly: "HIGH" is ignored, and a machine without facts falls to the
    // default.
    for (const auto& [forced, tier] : {std::pair("high", "high"), std::pair("HIGH", "mid")}) {
        const test::ScopedEnv hook("Q7_TEST_PERF_TIER", forced);
        EXPECT_EQ(classify_machine_tier({}, rules), tier);
    }
}

TEST(Tiers, AMalformedConditionDoesNotHold)
{
    const json::Value facts = json::Object{{"cores", 8}, {"vramMb", nullptr}};
    const auto holds = [&](const char* condition) {
        return eval_tier_condition(must(json::parse(condition, "test")), facts);
    };
    // An empty "all" holds, and "tier" is passed over as a label.
    for (const auto* condition : {R"({"all":[]})", R"({"cores":8})", R"({"coresGte":8.0,"tier":1})"}) {
        EXPECT_TRUE(holds(condition)) << condition;
    }
    // Equality tells 8 from 8.0, though the ordered comparison above accepts 8.0 as a limit.
    for (const auto* condition : {"[]", R"({"any":[]})", R"({"all":1})", R"({"cores":8.0})", R"({"coresLt":"9"})",
                                  R"({"vramMb":null})", R"({"vramMbLt":1})", R"({"cores":8,"coresLt":8})"}) {
        EXPECT_FALSE(holds(condition)) << condition;
    }
}

} // namespace
} // namespace q7::perf
