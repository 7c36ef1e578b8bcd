/*
 * Works on the logs of a crash in two ways: it offers a matching rule as a known crash, and it
 * gathers the telling lines into a bounded excerpt. For the first, the rule matcher names a rule,
 * whose texts are then cut and stripped and whose address must pass the host check before a result
 * is built. For the second, the logs are ranked, their lines marked around the evidence words, and
 * the marked lines copied once each until the budget is reached. Nothing is kept between calls.
 */
#include "q7-diag/similar.hpp"

#include "q7-base/text.hpp"
#include "q7-diag/matching.hpp"
#include "q7-model/endpoints.hpp"

#include <algorithm>
#include <array>
#include <ranges>
#include <set>

namespace q7::diag {

namespace {

constexpr std::size_t longest_title = 200;
constexpr std::size_t longest_step = 600;
constexpr std::size_t most_steps = 6;
constexpr std::size_t longest_evidence = 300;
constexpr std::size_t longest_family = 60;
constexpr std::size_t longest_url = 2048;
constexpr std::size_t longest_evidence_line = 400;

bool is_direction_mark(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_c1_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::optional<Similar> build_local_similar(const CrashRuleSet& rules, const Diagnosis& diagnosis)
{
    const auto rule =
        std::ranges::find_if(rules.rules, [&](const auto& each) { return each.raw.id == diagnosis.rule_id; });
    if (rule == rules.rules.end() || !rule->raw.url || !is_korvane_rule_url(*rule->raw.url)) {
        return std::nullopt;
    }
    const auto& raw = rule->raw;
    auto title = clean_line(raw.title.value_or(""), longest_title);
    if (title.empty()) {
        return std::nullopt;
    }
    Similar similar{
        .source = "local",
        .id = diagnosis.rule_id,
        .title = std::move(title),
        .url = *raw.url,
        .evidence = clean_line(diagnosis.evidence, longest_evidence),
    };
    // The first six are taken before cleaning, so a step that cleans to nothing still uses up its
    // place: of eight steps with a blank second one, five are kept.
    for (const auto& step : raw.steps | std::views::take(most_steps)) {
        if (auto cleaned = clean_line(step, longest_step); !cleaned.empty()) {
            similar.steps.push_back(std::move(cleaned));
        }
    }
    if (raw.family) {
        similar.family = clean_line(*raw.family, longest_family);
    }
    return similar;
}

/// Lines that give a crash away, in lower case; each brings the two lines on either side with it.
constexpr std::array<std::string_view, 16> evidence_markers{
    "exception", "caused by",         "error",   "fatal",        "crash report", "failed to", "requires",
    "mixin",     "description:",      "missing", "incompatible", "could not",    "unable to", "sigsegv",
    "exit code", "problematic frame",
};
constexpr std::size_t context_lines = 2;

/// The crash report first, then the JVM's fatal-error log, then the game's log, then the others as given.
std::vector<const LogSource*> in_evidence_order(const std::vector<LogSource>& sources)
{
    const auto rank = [](const LogSource* source) {
        constexpr std::array<std::string_view, 3> first{"crash-report", "hs_err", "latest.log"};
        // A name not in the list gives 3, the end position, so it sorts last, and the stable sort
        // keeps such logs in the order given.
        return static_cast<std::size_t>(std::ranges::find(first, source->name) - first.begin());
    };
    std::vector<const LogSource*> ordered;
    ordered.reserve(sources.size());
    for (const auto& source : sources) {
        ordered.push_back(&source);
    }
    std::ranges::stable_sort(ordered, {}, rank);
    return ordered;
}

/// A stack frame never marks its neighbours, so that at most four frames follow one another.
std::vector<bool> marked_lines(const std::vector<std::string_view>& lines)
{
    std::vector<bool> marked(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto lower = text::to_lower(lines[i]);
        const bool telling = std::ranges::any_of(evidence_markers, [&](auto marker) { return lower.contains(marker); });
        if (telling && !text::trim_start(lower).starts_with("at ")) {
            const auto last = std::min(i + context_lines, lines.size() - 1);
            // Taking the smaller of i and 2 keeps the unsigned start from wrapping: in a long
            // enough log, a marker at index 1 marks 0 to 3, and one at index 5 marks 3 to 7.
            for (auto j = i - std::min(i, context_lines); j <= last; ++j) {
                marked[j] = true;
            }
        }
    }
    return marked;
}

} // namespace

std::string extract_crash_evidence(const std::vector<LogSource>& sources, std::size_t budget)
{
    std::string evidence;
    std::set<std::string, std::less<>> seen;
    for (const auto* source : in_evidence_order(sources)) {
        const auto lines = text::lines(source->text);
        const auto marked = marked_lines(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto line = text::first_chars(text::trim_end(lines[i]), longest_evidence_line);
            // The line was cut before this test, so two lines that differ only after 400
            // characters count as one. The set spans the logs, so what the crash report gave is
            // not repeated from the game's log.
            if (!marked[i] || text::trim(line).empty() || seen.contains(line)) {
                continue;
            }
            seen.emplace(line);
            // The strict bound leaves room for the line feed. The first new line that does not fit
            // ends the excerpt, even if a later one is shorter.
            if (evidence.size() + line.size() >= budget) {
                return evidence;
            }
            evidence += line;
            evidence += '\n';
        }
    }
    return evidence;
}

std::optional<Similar> find_local_similar(const std::optional<Diagnosis>& diagnosis, const CrashRuleSet* rules,
                                          const std::vector<LogSource>& sources)
{
    if (diagnosis || rules == nullptr) {
        return std::nullopt;
    }
    const auto found = match_crash_rules(*rules, sources, true);
    return found ? build_local_similar(*rules, *found) : std::nullopt;
}

std::string clean_line(std::string_view text, std::size_t longest)
{
    std::string kept;
    std::size_t count = 0;
    while (!text.empty() && count < longest) {
        const auto c = text::pop_char(text);
        // Dropped characters are not counted, and no space takes their place: "a", a line feed and
        // "b" become "ab".
        if (!is_c1_control(c) && !is_direction_mark(c)) {
            text::append_char(kept, c);
            ++count;
        }
    }
    return std::string(text::trim(kept));
}

bool is_korvane_rule_url(std::string_view url)
{
    const auto rest = text::strip_prefix(url, "https://");
    if (!rest || url.size() >= longest_url) {
        return false;
    }
    auto scan = url;
    while (!scan.empty()) {
        const auto c = text::pop_char(scan);
        // Browsers read a backslash in such an address as a slash, so it could end the host
        // earlier than the split below does.
        if (text::is_unicode_space(c) || is_c1_control(c) || c == '"' || c == '<' || c == '>' || c == '\\') {
            return false;
        }
    }
    const auto host = text::to_lower(rest->substr(0, rest->find_first_of("/?#")));
    if (host.empty() || host.contains('@') || host.contains(':')) {
        return false;
    }
    const auto domain = endpoints::maker_domain();
    // The dot in front keeps out a host that merely ends in the same letters as the domain.
    return host == domain || host.ends_with("." + std::string(domain));
}

} // namespace q7::diag
