/*
 * Turns JSON documents of crash rules into sets of compiled expressions. The built-in document and
 * a local override are read strictly: one broken expression refuses the whole document. A remote
 * document must fit a budget for its size and its compiled programs, while a single unusable rule
 * in it is dropped and the rest stay. The cached remote document goes through the same checks each
 * time it is loaded.
 */
#include "q7-diag/rules.hpp"

#include "q7-base/units.hpp"
#include "q7-os/files.hpp"

namespace q7::diag {

namespace {

constexpr std::int64_t program_limit = 10 * MiB;
constexpr std::int64_t remote_program_limit = 4 * MiB;
constexpr std::size_t remote_expressions = 32;
constexpr std::size_t remote_expression_bytes = 4000;

/// What a whole downloaded document may cost, whatever its rules are each allowed: past any of these it is refused.
struct DocumentBudget {
    // The limits for single rules alone would let 128 rules bring 32 expressions each, 4096 in
    // all; here 256 is the most. Within 128 KiB, 32 expressions of the full 4000 bytes fit
    // (128,000 of 131,072), a 33rd does not.
    std::size_t rules = 128;
    std::size_t expressions = 256;
    std::size_t text_bytes = 128 * KiB;
    /// About 16 MiB of compiled programs.
    std::int64_t instructions = 2'000'000;
};
constexpr DocumentBudget remote_budget;

ErrorInfo too_large(std::string_view limit)
{
    return ErrorInfo(ErrorCode::parse, "crash rules from Korvane are too large").with_detail("limit", limit);
}

/// The budget's cheap checks, made before anything is compiled.
Result<void> check_remote_size(const RulesFile& file)
{
    // Every rule counts, also those that usable_remote_rule would drop later. The limits are
    // inclusive: 128 rules pass, 129 are refused.
    std::size_t expressions = 0;
    std::size_t text_bytes = 0;
    for (const auto& rule : file.rules) {
        expressions += rule.match.size();
        for (const auto& expression : rule.match) {
            text_bytes += expression.size();
        }
    }
    if (file.rules.size() > remote_budget.rules) {
        return too_large("rules");
    }
    if (expressions > remote_budget.expressions) {
        return too_large("expressions");
    }
    if (text_bytes > remote_budget.text_bytes) {
        return too_large("text");
    }
    return {};
}

std::int64_t program_size(const CrashRule& rule)
{
    std::int64_t size = 0;
    for (const auto& pattern : rule.patterns) {
        size += pattern.program_size();
    }
    return size;
}

/// The rules that come from the maker's service are refused whole unless they say they only add.
bool appends(const RulesFile& file)
{
    return file.version == 1 && file.mode == "append";
}

Result<Regex> compile_remote(std::string_view expression)
{
    // The length is checked first, so that an overlong expression is never compiled.
    if (expression.size() > remote_expression_bytes) {
        return ErrorInfo(ErrorCode::parse, "expression too long");
    }
    return Regex::compile(expression, remote_program_limit);
}

std::optional<CrashRule> usable_remote_rule(RuleRaw raw)
{
    if (!raw.id.starts_with("crashkv.") || raw.match.empty() || raw.match.size() > remote_expressions) {
        return std::nullopt;
    }
    CrashRule rule;
    // One broken expression drops the rule as a whole, so no rule is kept with part of its
    // expressions.
    for (const auto& expression : raw.match) {
        auto compiled = compile_remote(expression);
        if (!compiled) {
            return std::nullopt;
        }
        rule.patterns.push_back(std::move(*compiled));
    }
    // Moved only now, because the loop reads raw.match.
    rule.raw = std::move(raw);
    return rule;
}

} // namespace

Result<CrashRuleSet> build_crash_rules(std::string_view document)
{
    auto file = json::parse<RulesFile>(document, "diag/rules.json");
    if (!file) {
        return std::move(file).error();
    }
    CrashRuleSet set{.version = file->version};
    for (auto& raw : file->rules) {
        CrashRule rule;
        for (const auto& expression : raw.match) {
            auto compiled = Regex::compile(expression, program_limit);
            if (!compiled) {
                return ErrorInfo(ErrorCode::parse, "broken regex: " + compiled.error().message)
                    .with_detail("rule", raw.id);
            }
            rule.patterns.push_back(std::move(*compiled));
        }
        rule.raw = std::move(raw);
        set.rules.push_back(std::move(rule));
    }
    return set;
}

Result<CrashRuleSet> load_builtin_crash_rules(const DataPaths& paths)
{
    auto builtin = TRY(build_crash_rules(builtin_rules_document()));
    // An override that can't be read or built is passed over: the rules in force stay.
    if (const auto text = os::read_file(crash_rules_override_path(paths))) {
        // The override replaces the built-in rules as a whole and needs a higher version: against
        // version 5, an override with 5 is passed over and one with 6 is taken.
        if (auto override = build_crash_rules(*text); override && override->version > builtin.version) {
            return std::move(*override);
        }
    }
    return builtin;
}

// Gives only the rules of this document; the built-in ones are not joined in here.
Result<CrashRuleSet> merge_remote_crash_rules(std::string_view document)
{
    auto file = TRY(json::parse<RulesFile>(document, "crashkv.json"));
    if (!appends(file)) {
        return ErrorInfo(ErrorCode::parse, "crash rules from Korvane must be version 1, mode append")
            .with_detail("version", std::to_string(file.version));
    }
    TRY(check_remote_size(file));
    CrashRuleSet set{.version = 1};
    std::int64_t instructions = 0;
    for (auto& raw : file.rules) {
        if (auto rule = usable_remote_rule(std::move(raw))) {
            // Stopped as soon as the budget is spent, so that compiling costs no more than the budget either.
            instructions += program_size(*rule);
            if (instructions > remote_budget.instructions) {
                return too_large("compiled");
            }
            set.rules.push_back(std::move(*rule));
        }
    }
    // Reported as an error, so that a document whose rules were all dropped is not taken for a
    // valid empty set.
    if (set.rules.empty()) {
        return ErrorInfo(ErrorCode::parse, "no usable crash rules from Korvane");
    }
    return set;
}

std::optional<CrashRuleSet> load_remote_crash_rules(const DataPaths& paths)
{
    const auto text = os::read_file(crash_rules_cache_path(paths));
    if (!text) {
        return std::nullopt;
    }
    // The reason for a refusal is lost here: an unreadable cache and a refused one both come out
    // as none.
    auto set = merge_remote_crash_rules(*text);
    return set ? std::optional(std::move(*set)) : std::nullopt;
}

fs::path crash_rules_override_path(const DataPaths& paths)
{
    return paths.meta_dir() / "diag" / "rules.json";
}

fs::path crash_rules_cache_path(const DataPaths& paths)
{
    return paths.meta_dir() / "diag" / "crashkv.json";
}

} // namespace q7::diag
