#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace q7::meta {

/// The numbers between the dots of `text`; a piece that is no number counts as 0.
std::vector<std::uint64_t> dotted_numbers(std::string_view text);

/// Number by number, a missing one counting as 0: "10" equals "10.0.0", and "1.10" is above "1.9".
std::strong_ordering compare_dotted(std::string_view a, std::string_view b);

} // namespace q7::meta
