/*
 * Answers whether a mod version lies in a range written in either of two notations. range_matches
 * parses the version once, then takes in_intervals when the range opens with a bracket and
 * in_alternatives otherwise. Inside, an answer travels as a Verdict, and both and either pass its
 * empty state on, so one unreadable piece reaches the caller as RangeMatch::unreadable.
 */
#include "q7-content/mods/version_range.hpp"

#include "q7-base/text.hpp"

#include <algorithm>
#include <array>

namespace q7::content {
namespace {

/// None when the range cannot be read.
using Verdict = std::optional<bool>;

const VersionPart zero = std::uint64_t{0};

Verdict both(Verdict a, Verdict b)
{
    // An unreadable side wins even over a false one, which is why this does not stop at the first
    // false.
    return a && b ? Verdict(*a && *b) : std::nullopt;
}

Verdict either(Verdict a, Verdict b)
{
    return a && b ? Verdict(*a || *b) : std::nullopt;
}

std::vector<VersionPart> parts_of(std::string_view dotted)
{
    std::vector<VersionPart> parts;
    for (const auto piece : text::split(dotted, ".")) {
        const auto number = text::to_number<std::uint64_t>(piece);
        parts.push_back(number ? VersionPart(*number) : VersionPart(text::to_lower(piece)));
    }
    return parts;
}

// Parts past the end count as 0, which makes 1.2 and 1.2.0 equal. The reference points into
// `version` or at the namespace constant, so it must not outlive `version`.
const VersionPart& part_at(const ModVersion& version, std::size_t index)
{
    return index < version.release.size() ? version.release[index] : zero;
}

using Relation = bool (*)(std::partial_ordering);

Verdict relates(const ModVersion& version, Relation relation, std::string_view bound)
{
    const auto other = parse_mod_version(bound);
    return other ? Verdict(relation(compare_mod_versions(version, *other))) : std::nullopt;
}

Verdict in_interval(const ModVersion& version, std::string_view interval)
{
    // Needs both brackets to be there, which in_intervals has checked. "[1.5]" leaves "1.5", has
    // no comma, and so asks for exactly that version.
    const auto inside = interval.substr(1, interval.size() - 2);
    const auto bounds = text::split_once(inside, ",");
    if (!bounds) {
        return relates(version, std::is_eq, inside);
    }
    const auto within = [&](Relation relation, std::string_view bound) {
        // A blank bound leaves that side open: "[3.0,)" has no upper limit.
        return text::trim(bound).empty() ? Verdict(true) : relates(version, relation, bound);
    };
    return both(within(interval.front() == '[' ? std::is_gteq : std::is_gt, bounds->first),
                within(interval.back() == ']' ? std::is_lteq : std::is_lt, bounds->second));
}

bool opens_interval(std::string_view range)
{
    return range.starts_with('[') || range.starts_with('(');
}

Verdict in_intervals(const ModVersion& version, std::string_view range)
{
    Verdict found = false;
    while (!range.empty()) {
        const auto close = range.find_first_of("])");
        if (!opens_interval(range) || close == std::string_view::npos) {
            return std::nullopt;
        }
        found = either(found, in_interval(version, range.substr(0, close + 1)));
        // Drops the comma between intervals with the blanks around it. "[1.0,2.0), [3.0,)" goes on
        // as "[3.0,)", and the loop ends when nothing is left.
        range = text::trim_start(text::trim_start(text::trim_start(range.substr(close + 1)), ","));
    }
    return found;
}

/// "~1.2.3" lets the parts after the second grow, and "^0.2.3" those after the first that is not 0.
Verdict is_compatible(const ModVersion& version, std::string_view token)
{
    const auto lower = parse_mod_version(token.substr(1));
    if (!lower) {
        return std::nullopt;
    }
    const auto& parts = lower->release;
    // For "~1.2.3" this is the 2, so the upper bound becomes 1.3. "~1" has one part, which is then
    // the one raised, to 2.
    auto last_fixed = parts.begin() + (parts.size() > 1 ? 1 : 0);
    if (token.front() == '^') {
        // "^1.2.3" stops below 2 and "^0.2.3" below 0.3. When all parts are 0, the first is
        // raised: "^0.0" stops below 1.
        last_fixed = std::ranges::find_if(parts, [](const VersionPart& part) { return part != zero; });
        last_fixed = last_fixed == parts.end() ? parts.begin() : last_fixed;
    }
    // An empty pre-release puts the bound below its own release candidates.
    ModVersion upper{.release = {parts.begin(), last_fixed + 1}, .pre = std::vector<VersionPart>()};
    // A text cannot be raised by one, so "~1.x" is unreadable.
    auto* raised = std::get_if<std::uint64_t>(&upper.release.back());
    if (!raised) {
        return std::nullopt;
    }
    ++*raised;
    return std::is_gteq(compare_mod_versions(version, *lower)) && std::is_lt(compare_mod_versions(version, upper));
}

/// None when `token` has no wildcard.
Verdict matches_wildcard(const ModVersion& version, std::string_view token)
{
    bool equal_so_far = true;
    for (std::size_t index = 0; const auto& part : parts_of(token)) {
        if (part == VersionPart("*") || part == VersionPart("x")) {
            return equal_so_far;
        }
        // After the first difference `index` stands still, which does no harm as the answer is
        // already false. For "4.x" and the version 4.7.1, the 4s agree and the x ends the walk
        // with true.
        equal_so_far = equal_so_far && part == part_at(version, index++);
    }
    return std::nullopt;
}

Verdict satisfies(const ModVersion& version, std::string_view token)
{
    // The signs of two characters must come first. Were ">" tried before ">=", ">=1.0" would leave
    // the bound "=1.0", which parse_mod_version refuses.
    static constexpr std::array<std::pair<std::string_view, Relation>, 5> operators{{
        {">=", std::is_gteq},
        {"<=", std::is_lteq},
        {">", std::is_gt},
        {"<", std::is_lt},
        {"=", std::is_eq},
    }};
    for (const auto& [sign, relation] : operators) {
        if (const auto bound = text::strip_prefix(token, sign)) {
            return relates(version, relation, *bound);
        }
    }
    if (token.starts_with('~') || token.starts_with('^')) {
        return is_compatible(version, token);
    }
    const auto by_wildcard = matches_wildcard(version, token);
    return by_wildcard ? by_wildcard : relates(version, std::is_eq, token);
}

Verdict in_alternatives(const ModVersion& version, std::string_view range)
{
    Verdict any = false;
    for (const auto alternative : text::split(range, "||")) {
        // All tokens of an alternative must hold, and one without tokens stays true.
        Verdict all = true;
        for (const auto token : text::split_whitespace(alternative)) {
            all = both(all, satisfies(version, token));
        }
        any = either(any, all);
    }
    return any;
}

} // namespace

std::optional<ModVersion> parse_mod_version(std::string_view text)
{
    // "v1.20.1-rc.1+build.5" becomes "1.20.1-rc.1" here, and the first hyphen then parts "1.20.1"
    // from "rc.1". The build goes first, so a hyphen inside it cannot be taken for a pre-release.
    const auto bare = text::split(text::trim_start(text::trim(text), "vV"), "+").front();
    const auto [release, pre] = text::split_once(bare, "-").value_or(text::Halves(bare, ""));
    if (release.empty() || !text::is_digit(release.front())) {
        return std::nullopt;
    }
    ModVersion version{.release = parts_of(release)};
    if (!pre.empty()) {
        // "beta-10" becomes the parts beta and 10, so it compares by number and comes after
        // "beta-2".
        version.pre = parts_of(text::replace_all(pre, "-", "."));
    }
    return version;
}

std::weak_ordering compare_mod_versions(const ModVersion& a, const ModVersion& b)
{
    for (std::size_t index = 0; index < std::max(a.release.size(), b.release.size()); ++index) {
        if (part_at(a, index) != part_at(b, index)) {
            return part_at(a, index) <=> part_at(b, index);
        }
    }
    // The operands are swapped on purpose: with a pre-release on `b` alone this is true <=> false,
    // so `a` is greater. Two pre-releases compare part by part, and an empty list is less than any
    // other.
    return a.pre && b.pre ? *a.pre <=> *b.pre : b.pre.has_value() <=> a.pre.has_value();
}

RangeMatch range_matches(std::string_view version, std::string_view range)
{
    range = text::trim(range);
    if (range.empty() || range == "*") {
        return RangeMatch::yes;
    }
    const auto parsed = parse_mod_version(version);
    if (!parsed) {
        return RangeMatch::unreadable;
    }
    const auto verdict = opens_interval(range) ? in_intervals(*parsed, range) : in_alternatives(*parsed, range);
    if (!verdict) {
        return RangeMatch::unreadable;
    }
    return *verdict ? RangeMatch::yes : RangeMatch::no;
}

} // namespace q7::content
