/*
 * Splits versions at their dots and compares them as lists of numbers.
 */
#include "q7-meta/dotted_version.hpp"

#include "q7-base/text.hpp"
#include "q7-net/request.hpp"

#include <algorithm>

namespace q7::meta {

std::vector<std::uint64_t> dotted_numbers(std::string_view text)
{
    std::vector<std::uint64_t> numbers;
    for (const auto piece : text::split(text, ".")) {
        numbers.push_back(net::parse_decimal(piece).value_or(0));
    }
    return numbers;
}

std::strong_ordering compare_dotted(std::string_view a, std::string_view b)
{
    auto left = dotted_numbers(a);
    auto right = dotted_numbers(b);
    const auto length = std::max(left.size(), right.size());
    // Padding with zeros makes "10" equal "10.0.0"; without it the vector comparison would put the
    // shorter list first.
    left.resize(length);
    right.resize(length);
    return left <=> right;
}

} // namespace q7::meta
