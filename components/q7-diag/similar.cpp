#include "q7-diag/similar.hpp"

#include "q7-base/text.hpp"
#include "q7-diag/bisect_search.hpp"
#include "q7-diag/matching.hpp"
#include "q7-model/endpoints.hpp"

#include <algorithm>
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
constexpr std::size_t most_frames = 20;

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

bool is_stack_frame(std::string_view line)
{
    return line.starts_with("at ") || line.starts_with("... ");
}

/// "java.lang.IllegalStateException: …", "Caused by: …", "Exception in thread …" and the like.
bool is_exception_line(std::string_view line)
{
    if (line.starts_with("Caused by:") || line.starts_with("Exception in thread")) {
        return true;
    }
    const auto name = line.substr(0, line.find_first_of(": "));
    return name.contains('.') && (name.ends_with("Exception") || name.ends_with("Error"));
}

} // namespace

std::string extract_crash_evidence(const std::vector<LogSource>& sources, std::size_t limit)
{
    std::string evidence;
    std::set<std::string, std::less<>> seen;
    std::size_t frames = 0;
    for (const auto& source : sources) {
        for (const auto raw : text::lines(source.text)) {
            const auto line = text::trim(raw);
            const bool frame = is_stack_frame(line);
            if (frame ? frames >= most_frames : !is_exception_line(line) && !find_crash_marker(line)) {
                continue;
            }
            auto kept = std::string(text::first_chars(line, longest_evidence_line));
            if (seen.contains(kept)) {
                continue;
            }
            if (evidence.size() + kept.size() + 1 >= limit) {
                return evidence;
            }
            frames += frame ? 1 : 0;
            evidence += evidence.empty() ? "" : "\n";
            evidence += kept;
            seen.insert(std::move(kept));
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
        if (text::is_unicode_space(c) || is_c1_control(c) || c == '"' || c == '<' || c == '>' || c == '\\') {
            return false;
        }
    }
    const auto host = text::to_lower(rest->substr(0, rest->find_first_of("/?#")));
    if (host.empty() || host.contains('@') || host.contains(':')) {
        return false;
    }
    const auto domain = endpoints::maker_domain();
    return host == domain || host.ends_with("." + std::string(domain));
}

} // namespace q7::diag
