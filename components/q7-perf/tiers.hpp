#pragma once

#include "q7-perf/hardware.hpp"

namespace q7::perf {

/// Sorts machines into tiers. A rule is a condition with a "tier", and the first that holds decides.
struct TierRules {
    std::uint64_t version = 0;
    /// Pieces of the names of graphics that are part of the processor.
    std::vector<std::string> integrated_gpu;
    json::Array rules;
    std::string default_tier;
};
Q7_RECORD(TierRules, version, (integrated_gpu, defaulted), rules, (default_tier, key("default")));

/// The rules that give "low", "mid" or "high".
Result<TierRules> builtin_tier_rules();

/// `Q7_TEST_PERF_TIER` overrides the rules when it names one of the three tiers.
std::string classify_machine_tier(const HardwareInfo& hardware, const TierRules& rules);

/// A condition is an object, and holds when all its entries do: "any" and "all" of a list of conditions, "<fact>Lt" and
/// "<fact>Gte" of a number, "<fact>" of an equal value. No entry about a fact that is missing or null holds.
bool eval_tier_condition(const json::Value& condition, const json::Value& facts);

} // namespace q7::perf
