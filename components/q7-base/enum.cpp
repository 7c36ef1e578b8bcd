/*
 * Keeps values_ and names_ in step, so an index found in one by linear search reads the other; of
 * duplicates, the first declared is found.
 */
#include "q7-base/enum.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7 {

EnumTable::EnumTable(std::string_view type_name, std::initializer_list<Declared> declared) : type_name_(type_name)
{
    for (const auto& [value, enumerator, name] : declared) {
        values_.push_back(value);
        names_.push_back(name.empty() ? text::camel_case(enumerator) : std::string(name));
    }
}

std::string_view EnumTable::name_of(int value) const
{
    // For an undeclared value the index equals the size, and at() throws std::out_of_range.
    return names_.at(std::ranges::find(values_, value) - values_.begin());
}

std::optional<int> EnumTable::value_of(std::string_view name) const
{
    const auto found = std::ranges::find(names_, name);
    return found == names_.end() ? std::nullopt : std::optional(values_[found - names_.begin()]);
}

} // namespace q7
