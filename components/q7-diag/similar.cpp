#include "q7-diag/similar.hpp"

#include "q7-base/text.hpp"
#include "q7-diag/matching.hpp"
#include "q7-model/endpoints.hpp"

#include <algorithm>
#include <ranges>

namespace q7::diag {

namespace {

constexpr std::size_t longest_title = 200;
constexpr std::size_t longest_step = 600;
constexpr std::size_t most_steps = 6;
constexpr std::size_t longest_evidence = 300;
constexpr std::size_t longest_family = 60;
constexpr std::size_t longest_url = 2048;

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

} // namespace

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
