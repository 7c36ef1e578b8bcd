/*
 * Reads versions as lists of numbers and tests them against the two range notations. Both public
 * matchers parse the version first, cut the range into intervals or comparators, and pass each
 * piece to a Relation, a plain function that compares a version with a bound. Text that cannot be
 * read gives none, which is handed up through the helpers instead of being taken for false.
 */
#include "q7-pack/mods/version_range.hpp"

#include "q7-base/text.hpp"

#include <algorithm>
#include <array>

namespace q7::pack {
namespace {

// Holds when the prefix is used up without a difference. The parts are compared as numbers and
// without padding: 1.20.1 begins with 1.20 but not with 1.2, and 1.20 does not begin with 1.20.0.
// An empty prefix fits every version.
bool begins_with(const VersionParts& version, const VersionParts& prefix)
{
    return std::ranges::mismatch(prefix, version).in1 == prefix.end();
}

using Relation = bool (*)(const VersionParts& version, const VersionParts& bound);

// Turns a standard test such as std::is_gteq into a Relation, so that it can be passed around and
// kept in the operator table.
template <bool (*holds)(std::partial_ordering)>
bool ordered(const VersionParts& version, const VersionParts& bound)
{
    return holds(compare_version_parts(version, bound));
}

/// Not below `bound`, and with its first `fixed` parts.
template <std::size_t fixed>
bool compatible(const VersionParts& version, const VersionParts& bound)
{
    // The size is tested first, as the iterators would otherwise run past the end of the bound.
    // With two fixed parts, 1.20.1 admits 1.20.4 but not 1.21; with one, 1.19 admits 1.20.1 but
    // not 2.0.
    return bound.size() >= fixed && begins_with(version, {bound.begin(), bound.begin() + fixed}) &&
           ordered<std::is_gteq>(version, bound);
}

std::optional<bool> relates(const VersionParts& version, Relation relation, std::string_view bound)
{
    const auto parts = parse_version_parts(bound);
    return parts ? std::optional(relation(version, *parts)) : std::nullopt;
}

/// `interval` has its brackets.
std::optional<bool> in_interval(const VersionParts& version, std::string_view interval)
{
    // The caller has found both brackets, so the size is at least 2 and the subtraction cannot
    // wrap around.
    const auto body = interval.substr(1, interval.size() - 2);
    const auto bounds = text::split_once(body, ",");
    if (!bounds) {
        return relates(version, ordered<std::is_eq>, body);
    }
    const auto within = [&](Relation relation, std::string_view bound) {
        // An empty side sets no limit: "[47.1,)" has no upper bound.
        return text::trim(bound).empty() ? std::optional(true) : relates(version, relation, bound);
    };
    // A square bracket includes its bound and a round one does not: "[1.20,1.21)" holds for 1.20
    // and 1.20.4, but not for 1.21.
    const auto above = within(interval.front() == '[' ? ordered<std::is_gteq> : ordered<std::is_gt>, bounds->first);
    const auto below = within(interval.back() == ']' ? ordered<std::is_lteq> : ordered<std::is_lt>, bounds->second);
    return above && below ? std::optional(*above && *below) : std::nullopt;
}

// Takes one interval after another off the front of the range. For 1.20.1, "[1.19],[1.20,1.21)"
// gives false, then true. It reads on after a hit, so an unreadable interval further back still
// makes the whole answer none.
std::optional<bool> in_any_interval(const VersionParts& version, std::string_view range)
{
    bool found = false;
    for (auto open = range.find_first_of("[("); open != std::string_view::npos; open = range.find_first_of("[(")) {
        const auto close = range.find_first_of("])", open);
        const auto inside =
            close == std::string_view::npos ? std::nullopt : in_interval(version, range.substr(open, close + 1 - open));
        // This also covers a missing closing bracket, and has to come before close is used to
        // shorten the range.
        if (!inside) {
            return std::nullopt;
        }
        found = found || *inside;
        range.remove_prefix(close + 1);
    }
    return found;
}

/// The numbers before the wildcard of "1.20.x"; none when there is no wildcard.
std::optional<VersionParts> before_wildcard(std::string_view bound)
{
    VersionParts parts;
    for (const auto piece : text::split(bound, ".")) {
        if (piece == "*" || piece == "x" || piece == "X") {
            // What follows the wildcard is not read. A lone "*" returns an empty list, which as a
            // prefix fits every version.
            return parts;
        }
        const auto number = text::to_number<std::uint32_t>(piece);
        if (!number) {
            break;
        }
        parts.push_back(*number);
    }
    return std::nullopt;
}

std::optional<bool> satisfies(const VersionParts& version, std::string_view comparator)
{
    struct Operator {
        std::string_view sign;
        Relation relation;
    };
    // The first sign that fits is taken, so ">=" has to stand before ">" and "<=" before "<". The
    // empty sign at the end fits any text, so the search always finds an entry and its result can
    // be dereferenced.
    static constexpr std::array<Operator, 8> operators{{
        {">=", ordered<std::is_gteq>},
        {"<=", ordered<std::is_lteq>},
        {">", ordered<std::is_gt>},
        {"<", ordered<std::is_lt>},
        {"=", ordered<std::is_eq>},
        {"~", compatible<2>},
        {"^", compatible<1>},
        {"", ordered<std::is_eq>},
    }};
    const auto& [sign, relation] =
        *std::ranges::find_if(operators, [&](const Operator& one) { return comparator.starts_with(one.sign); });
    const auto bound = comparator.substr(sign.size());
    // The wildcard is looked for first, because parse_version_parts accepts numbers alone and
    // would give none for "1.20.x".
    const auto prefix = before_wildcard(bound);
    return prefix ? begins_with(version, *prefix) : relates(version, relation, bound);
}

} // namespace

std::optional<VersionParts> parse_version_parts(std::string_view text)
{
    text = text::trim(text);
    VersionParts parts;
    // Without a suffix the search gives npos, and the whole text is kept. As the suffix is
    // dropped, 1.20.1-pre1 compares equal to 1.20.1.
    for (const auto piece : text::split(text.substr(0, text.find_first_of("-+ ")), ".")) {
        const auto number = text::to_number<std::uint32_t>(piece);
        if (!number) {
            return std::nullopt;
        }
        parts.push_back(*number);
    }
    return parts;
}

std::weak_ordering compare_version_parts(const VersionParts& a, const VersionParts& b)
{
    // Vectors of unequal length would order 1.20 before 1.20.0. Both are therefore copied and
    // filled up with zeros to the longer length.
    const auto padded = [length = std::max(a.size(), b.size())](VersionParts parts) {
        parts.resize(length);
        return parts;
    };
    return padded(a) <=> padded(b);
}

std::optional<bool> maven_range_matches(std::string_view range, std::string_view version)
{
    const auto parts = parse_version_parts(version);
    if (!parts) {
        return std::nullopt;
    }
    range = text::trim(range);
    if (range.empty() || range == "*") {
        return true;
    }
    // Without brackets the range is a prefix: "1.20" holds for 1.20.4, but not for 1.21.
    const bool bracketed = range.starts_with('[') || range.starts_with('(');
    return bracketed ? in_any_interval(*parts, range) : relates(*parts, begins_with, range);
}

std::optional<bool> comparator_range_matches(std::string_view range, std::string_view version)
{
    const auto parts = parse_version_parts(version);
    if (!parts) {
        return std::nullopt;
    }
    // Starts as true, so a range without comparators holds for any readable version. A comparator
    // that fails does not end the loop, since a later one that cannot be read still turns the
    // answer into none.
    bool all = true;
    for (const auto comparator : text::split_whitespace(range)) {
        const auto holds = satisfies(*parts, comparator);
        if (!holds) {
            return std::nullopt;
        }
        all = all && *holds;
    }
    return all;
}

std::optional<std::uint32_t> leading_range_number(std::string_view range)
{
    // For "[47.1,)" this leaves "47.1,)", and the cut at the first dot or comma leaves 47.
    range = text::trim_start(text::trim(range), "[(");
    return text::to_number<std::uint32_t>(text::trim(range.substr(0, range.find_first_of(",."))));
}

} // namespace q7::pack
