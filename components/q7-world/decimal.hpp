#pragma once

#include "q7-base/text.hpp"

namespace q7::world {

/// A number as Java reads it: it may begin with "+".
template <class Number>
std::optional<Number> parse_decimal(std::string_view typed)
{
    const auto unsigned_part = text::strip_prefix(typed, "+");
    return text::to_number<Number>(unsigned_part && text::is_digits(*unsigned_part) ? *unsigned_part : typed);
}

} // namespace q7::world
