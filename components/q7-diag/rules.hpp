#pragma once

#include "q7-base/error.hpp"
#include "q7-base/record.hpp"
#include "q7-base/regex.hpp"
#include "q7-model/paths.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Crash rules: each names the log lines that give a cause away, a sentence for the player, and the fix that cures it.
// The built-in document lives in the program; `meta/diag/rules.json` replaces it when its version is newer, and the
// downloaded `meta/diag/crashkv.json` only adds rules, which are consulted after the built-in ones.

namespace q7::diag {

/// A fix as a rule writes it: its arguments may still hold "{name}" placeholders.
struct FixSpec {
    std::string kind;
    std::map<std::string, std::string> args;
};
Q7_RECORD_WITH(FixSpec, (from_array), kind, (args, defaulted));

struct RuleRaw {
    std::string id;
    std::vector<std::string> match;
    /// Every expression must be found, not just one.
    bool all = false;
    /// Every match in every log is gathered, and a variable holds its distinct values joined by ", ".
    bool collect = false;
    /// Also tried after a run that does not count as a crash.
    bool exit_zero = false;
    /// By language; "en" is the one used.
    std::map<std::string, std::string> explain;
    std::optional<FixSpec> fix;
    std::vector<std::string> samples;
    /// What offers the rule as a known crash that resembles this one.
    std::optional<std::string> title;
    std::optional<std::string> family;
    std::vector<std::string> steps;
    std::optional<std::string> url;
};
Q7_RECORD_WITH(RuleRaw, (snake_case, from_array), id, match, (all, defaulted), (collect, defaulted),
               (exit_zero, defaulted), explain, fix, (samples, defaulted), title, family, (steps, defaulted), url);

struct RulesFile {
    std::uint32_t version = 0;
    std::vector<RuleRaw> rules;
    std::optional<std::string> mode;
};
Q7_RECORD_WITH(RulesFile, (from_array), version, rules, mode);

struct CrashRule {
    RuleRaw raw;
    /// In the order of `raw.match`.
    std::vector<Regex> patterns;
};

/// Compiled once, and never changed after: shared between threads as it is.
struct CrashRuleSet {
    std::vector<CrashRule> rules;
    /// The document's; 0 for the empty set that stands in for rules that could not be built.
    std::uint32_t version = 0;
};
using SharedRules = std::shared_ptr<const CrashRuleSet>;

/// The document held in the program.
std::string_view builtin_rules_document();

/// Reads and compiles any document, checking neither its version nor its mode.
Result<CrashRuleSet> build_crash_rules(std::string_view document);

/// The built-in rules, or those of `meta/diag/rules.json` when its version is greater.
Result<CrashRuleSet> load_builtin_crash_rules(const DataPaths& paths);

/// The usable rules of a downloaded document, which must be version 1 and mode "append".
Result<CrashRuleSet> merge_remote_crash_rules(std::string_view document);

/// The downloaded rules in the cache; nothing when there are none, or none that can be used.
std::optional<CrashRuleSet> load_remote_crash_rules(const DataPaths& paths);

fs::path crash_rules_override_path(const DataPaths& paths);
fs::path crash_rules_cache_path(const DataPaths& paths);

} // namespace q7::diag
