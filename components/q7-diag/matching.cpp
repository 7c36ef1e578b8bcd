/*
 * Turns the texts of a run's logs into a diagnosis by trying the crash rules in order until one
 * matches. Each rule tried starts with empty findings, which its patterns fill with the values of
 * their named groups and with the line of the first match as evidence. From the winning rule's
 * findings, diagnosis_of derives further variables, then fills in the explanation and the
 * arguments of the fix. The steps there build on each other: values are joined, Java releases
 * derived, and only then are texts filled.
 */
#include "q7-diag/matching.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::diag {

namespace {

constexpr std::size_t longest_evidence = 400;

/// What one rule has gathered so far.
struct Findings {
    std::map<std::string, std::string> vars;
    std::map<std::string, std::vector<std::string>> collected;
    std::optional<std::pair<std::string, std::string>> evidence;
};

std::string_view line_around(std::string_view text, std::size_t at)
{
    // The search starts before `at`, so a match that begins on a line break belongs to the line
    // which that break ends. In "ab\ncd\nef" with `at` 4, the break at 2 gives begin 3 and the one
    // at 5 gives the end: "cd". A text that starts with a break needs its own case at 0: begin
    // would otherwise be 1 and end 0, and the length would wrap around.
    const auto before = text.rfind('\n', at == 0 ? 0 : at - 1);
    const auto begin = before == std::string_view::npos || (at == 0 && text.starts_with('\n')) ? 0 : before + 1;
    const auto end = std::min(text.find('\n', at), text.size());
    return text.substr(begin, end - begin);
}

void take(Findings& findings, const LogSource& source, const Regex::Match& match, const std::vector<std::string>& names)
{
    // Later matches, also those of the rule's other patterns, leave the first evidence in place.
    if (!findings.evidence) {
        // The offset is a pointer difference, which holds only while the match views the source
        // text itself and not a copy.
        const auto at = static_cast<std::size_t>(match[0].data() - source.text.data());
        const auto line = text::trim(line_around(source.text, at));
        findings.evidence.emplace(source.name, std::string(text::first_chars(line, longest_evidence)));
    }
    for (const auto& name : names) {
        const auto group = match.named(name);
        // A name skipped here stays absent from `vars` unless another match supplies it, and so
        // counts as unfilled later. A group with data but no characters is recorded as an empty
        // value.
        if (group.data() == nullptr) {
            continue;
        }
        const std::string value(text::trim(group));
        // The first value stays in `vars`, while `collected` gathers the distinct ones in the
        // order they were found; diagnosis_of uses the latter for `collect` rules.
        findings.vars.try_emplace(name, value);
        auto& values = findings.collected[name];
        if (std::ranges::find(values, value) == values.end()) {
            values.push_back(value);
        }
    }
}

/// Whether the pattern was found in any source: in the first that has it, or with `collect` in all of them.
bool search(const Regex& pattern, const std::vector<std::string>& names, const std::vector<LogSource>& sources,
            bool collect, Findings& findings)
{
    bool found = false;
    for (const auto& source : sources) {
        std::size_t from = 0;
        while (from <= source.text.size()) {
            const auto match = pattern.search(source.text, from);
            if (!match) {
                break;
            }
            take(findings, source, *match, names);
            found = true;
            if (!collect) {
                return true;
            }
            const auto whole = (*match)[0];
            // The next search starts where this match ended. An empty match at 10 moves on to 11,
            // since starting at 10 again would find it forever; at the end of the text that step
            // also ends the loop.
            from = static_cast<std::size_t>(whole.end() - source.text.data()) + (whole.empty() ? 1 : 0);
        }
    }
    return found;
}

std::optional<Findings> try_rule(const CrashRule& rule, const std::vector<LogSource>& sources)
{
    Findings findings;
    std::size_t hits = 0;
    for (const auto& pattern : rule.patterns) {
        if (search(pattern, pattern.group_names(), sources, rule.raw.collect, findings)) {
            ++hits;
            // With `collect`, the remaining patterns still run for the values they may add, though
            // one hit is enough; with `all`, each of them has to hit. Two hits out of three
            // patterns thus match a `collect` rule but not an `all` rule, whose findings are then
            // dropped.
            if (!rule.raw.all && !rule.raw.collect) {
                return findings;
            }
        }
    }
    const bool matched = rule.raw.all ? hits == rule.patterns.size() : hits > 0;
    return matched ? std::optional(std::move(findings)) : std::nullopt;
}

/// The Java release that reads class files of this version: 61.0 is Java 17.
std::optional<std::string> java_for_class_version(std::string_view version)
{
    const auto major = text::split_once(version, ".").transform([](auto halves) { return halves.first; });
    auto digits = major.value_or(version);
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    const auto number = text::is_digits(digits) ? text::to_number<std::uint32_t>(digits) : std::nullopt;
    // "61.0" is cut to "61" and gives 17, and "52" without a dot gives 8. Versions below 44 give 0
    // rather than wrapping around.
    return number.transform([](std::uint32_t n) { return std::to_string(n < 44 ? 0 : n - 44); });
}

bool names_unfilled(std::string_view text, const std::map<std::string, std::string>& vars)
{
    static const Regex placeholder(R"(\{(\w+)\})");
    return std::ranges::any_of(placeholder.find_all(text),
                               [&](const Regex::Match& found) { return !vars.contains(std::string(found[1])); });
}

/// The text without what the logs gave no value for: an aside in brackets that names such a placeholder goes whole,
/// any other such placeholder with the blank before it. An expression of a rule may capture less than another.
std::string without_unfilled(std::string_view text, const std::map<std::string, std::string>& vars)
{
    static const Regex aside(R"(\s*\([^()]*\))");
    static const Regex placeholder(R"(\s?\{(\w+)\})");
    // Asides go first, while their placeholders can still be seen. With only `java` known, "Needs
    // Java {java} (has {have})" becomes "Needs Java {java}"; in the other order "(has)" would stay
    // behind.
    const auto asides_left = aside.replace_all(text, [&](const Regex::Match& found) {
        return names_unfilled(found[0], vars) ? std::string() : std::string(found[0]);
    });
    return placeholder.replace_all(asides_left, [&](const Regex::Match& found) {
        return vars.contains(std::string(found[1])) ? std::string(found[0]) : std::string();
    });
}

Diagnosis diagnosis_of(const CrashRule& rule, Findings findings)
{
    auto& vars = findings.vars;
    if (rule.raw.collect) {
        // The joined list replaces the first value that take() stored.
        for (const auto& [name, values] : findings.collected) {
            vars[name] = text::join(values, ", ");
        }
    }
    // Derived before any text is filled, so that explanations and fix arguments can use the
    // results. Where no release can be derived, the variable is not set here.
    for (const auto& [from, to] : {std::pair{"classver", "classver_java"}, {"have_classver", "have_java"}}) {
        const auto found = vars.find(from);
        if (auto java = found != vars.end() ? java_for_class_version(found->second) : std::nullopt) {
            vars[to] = std::move(*java);
        }
    }
    const auto english = rule.raw.explain.find("en");
    // Unfilled placeholders are removed before the values go in; afterwards, braces inside a
    // logged value could be mistaken for a placeholder and cut out.
    Diagnosis diagnosis{
        .rule_id = rule.raw.id,
        .explain = fill_placeholders(
            without_unfilled(english != rule.raw.explain.end() ? english->second : std::string(), vars), vars),
    };
    if (const auto& spec = rule.raw.fix) {
        // An argument that the logs gave nothing for is left out: the fix reads it as absent.
        Fix fix{.kind = spec->kind};
        for (const auto& [key, value] : spec->args) {
            if (!names_unfilled(value, vars)) {
                fix.args.emplace(key, fill_placeholders(value, vars));
            }
        }
        diagnosis.fix = std::move(fix);
    }
    if (auto& evidence = findings.evidence) {
        diagnosis.source = std::move(evidence->first);
        diagnosis.evidence = std::move(evidence->second);
    }
    // Moved last, because the explanation and the fix arguments above read from it.
    diagnosis.vars = std::move(vars);
    return diagnosis;
}

} // namespace

std::optional<Diagnosis> match_crash_rules(const CrashRuleSet& rules, const std::vector<LogSource>& sources,
                                           bool crashed)
{
    // The first match ends the search, so a specific rule has to stand before a general one that
    // matches the same logs.
    for (const auto& rule : rules.rules) {
        if (!crashed && !rule.raw.exit_zero) {
            continue;
        }
        if (auto findings = try_rule(rule, sources)) {
            return diagnosis_of(rule, std::move(*findings));
        }
    }
    return std::nullopt;
}

std::string fill_placeholders(std::string_view text, const std::map<std::string, std::string>& vars)
{
    std::string filled(text);
    // Each replacement works on the result of the one before. With a = "{b}" and b = "1", "{a}"
    // ends as "1", whereas a value of b that holds "{a}" keeps it, as a's turn is over.
    for (const auto& [name, value] : vars) {
        filled = text::replace_all(filled, "{" + name + "}", value);
    }
    return filled;
}

} // namespace q7::diag
