/*
 * Sorts a machine into a tier by turning its hardware into a flat JSON object of facts and testing
 * the rules on it in order. Conditions nest: eval_tier_condition hands each member to entry_holds,
 * which calls back for the lists under "any" and "all". A fact that was not measured is null or
 * absent, and no comparison with it holds, so gaps in the data lead towards the default tier.
 */
#include "q7-perf/tiers.hpp"

#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"

#include <algorithm>

namespace q7::perf {
namespace {

/// Machines report a little less memory than they are sold with, so no limit is a whole number of GiB.
constexpr std::string_view builtin_rules = R"json({
  "version": 1,
  "integratedGpu": [
    "intel(r) hd", "intel(r) uhd", "intel hd", "intel uhd", "iris", "intel(r) graphics", "radeon(tm) graphics",
    "radeon graphics", "radeon(tm) vega", "vega 8", "vega 6", "vega 3", "microsoft basic"
  ],
  "rules": [
    {"tier": "low", "any": [
      {"ramTotalMbLt": 6200},
      {"coresLt": 4},
      {"vramMbLt": 1100},
      {"all": [{"gpuIntegrated": true}, {"ramTotalMbLt": 12400}]},
      {"all": [{"diskHdd": true}, {"ramTotalMbLt": 8300}]}
    ]},
    {"tier": "high", "all": [
      {"ramTotalMbGte": 15500}, {"coresGte": 8}, {"vramMbGte": 4000}, {"gpuIntegrated": false}
    ]}
  ],
  "default": "mid"
})json";

// Zero means not measured. Left as a number, 0 MB would satisfy "ramTotalMbLt" and make the
// machine "low".
json::Value measured(std::uint64_t amount)
{
    return amount == 0 ? json::Value() : json::Value(amount);
}

bool is_integrated(const GpuInfo& gpu, const TierRules& rules)
{
    const auto name = text::to_lower(gpu.name);
    return std::ranges::any_of(rules.integrated_gpu,
                               [&](const std::string& piece) { return name.contains(text::to_lower(piece)); });
}

json::Value tier_facts(const HardwareInfo& hardware, const TierRules& rules)
{
    json::Value facts = json::Object{
        {"ramTotalMb", measured(hardware.ram_total_mb)},
        {"ramFreeMb", measured(hardware.ram_free_mb)},
        {"cores", measured(hardware.cores)},
    };
    // Of equals the last one counts: a graphics card is listed after the processor's own graphics.
    const auto gpu = std::ranges::max_element(hardware.gpus.rbegin(), hardware.gpus.rend(), {}, &GpuInfo::vram_mb);
    // Without a graphics card both facts stay absent, so even {"gpuIntegrated": false} fails:
    // 16200 MB and 12 cores then give "mid", not "high".
    if (gpu != hardware.gpus.rend()) {
        facts.set("vramMb", measured(gpu->vram_mb));
        facts.set("gpuIntegrated", is_integrated(*gpu, rules));
    }
    if (hardware.disk != DiskKind::unknown) {
        facts.set("diskHdd", hardware.disk == DiskKind::hdd);
    }
    return facts;
}

// False when either side is not a number, whichever way the order goes.
bool compares(const json::Value& fact, auto order, const json::Value& limit)
{
    const auto amount = fact.number();
    const auto bound = limit.number();
    return amount && bound && order(*amount, *bound);
}

bool entry_holds(std::string_view key, const json::Value& value, const json::Value& facts)
{
    const auto holds = [&](const json::Value& condition) { return eval_tier_condition(condition, facts); };
    if (key == "any") {
        return std::ranges::any_of(value.items(), holds);
    }
    if (key == "all") {
        // all_of is true of an empty list, so the array check is needed to refuse a value that is
        // no list, such as {"all": 1}.
        return value.is_array() && std::ranges::all_of(value.items(), holds);
    }
    // The suffix is cut off to find the fact: "coresLt" compares "cores".
    if (const auto fact = text::strip_suffix(key, "Lt")) {
        return compares(facts[*fact], std::less(), value);
    }
    if (const auto fact = text::strip_suffix(key, "Gte")) {
        return compares(facts[*fact], std::greater_equal(), value);
    }
    // A rule is itself evaluated as a condition, so its "tier" label has to pass. The null check
    // keeps a null in the condition from matching a fact that was not measured.
    return key == "tier" || (!value.is_null() && facts[key] == value);
}

} // namespace

Result<TierRules> builtin_tier_rules()
{
    return json::parse<TierRules>(builtin_rules, "perf/tiers.json");
}

std::string classify_machine_tier(const HardwareInfo& hardware, const TierRules& rules)
{
    // Any other value of the variable is ignored and the machine is measured as usual.
    if (auto tier = os::env("Q7_TEST_PERF_TIER").value_or(""); tier == "low" || tier == "mid" || tier == "high") {
        return tier;
    }
    const auto facts = tier_facts(hardware, rules);
    // The first rule that holds decides, so "low" goes before "high" in the built-in rules.
    for (const auto& rule : rules.rules) {
        if (eval_tier_condition(rule, facts)) {
            return std::string(rule["tier"].text().value_or(rules.default_tier));
        }
    }
    return rules.default_tier;
}

bool eval_tier_condition(const json::Value& condition, const json::Value& facts)
{
    // Members are joined by "and", so an empty object holds, while anything that is not an object
    // does not.
    return condition.is_object() && std::ranges::all_of(condition.members(), [&](const json::Member& entry) {
               return entry_holds(entry.key, entry.value, facts);
           });
}

} // namespace q7::perf
