#pragma once

#include "q7-base/for_each.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// Gives the values of an enumeration their names, in JSON and wherever else they are written. A name is the
/// enumerator in camelCase (less a trailing underscore) unless it is given:
///
///     Q7_ENUM(Channel, stable, release_candidate, (nightly, "NIGHTLY"));
#define Q7_ENUM(Enum, ...)                                                                                             \
    template <class Self = Enum>                                                                                       \
    const ::q7::EnumTable& q7_enum(std::type_identity<Enum>)                                                           \
    {                                                                                                                  \
        static const ::q7::EnumTable table(#Enum, {Q7_FOR_EACH(Q7_ENUMERATOR, Self, __VA_ARGS__)});                    \
        return table;                                                                                                  \
    }                                                                                                                  \
    static_assert(std::is_enum_v<Enum>)

#define Q7_ENUMERATOR(Enum, enumerator, ...) {static_cast<int>(Enum::enumerator), #enumerator, __VA_ARGS__}

namespace q7 {

/// The names of one enumeration; made by Q7_ENUM.
class EnumTable {
public:
    struct Declared {
        int value;
        std::string_view enumerator;
        std::string_view name = {};
    };

    EnumTable(std::string_view type_name, std::initializer_list<Declared> declared);

    std::string_view type_name() const { return type_name_; }
    const std::vector<int>& values() const { return values_; }
    const std::vector<std::string>& names() const { return names_; }
    std::string_view name_of(int value) const;
    std::optional<int> value_of(std::string_view name) const;

private:
    std::string_view type_name_;
    std::vector<int> values_;
    std::vector<std::string> names_;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { q7_enum(std::type_identity<E>{}); };

template <NamedEnum E>
std::string_view enum_name(E value)
{
    return q7_enum(std::type_identity<E>{}).name_of(static_cast<int>(value));
}

/// The value with exactly this name.
template <NamedEnum E>
std::optional<E> enum_from(std::string_view name)
{
    const auto value = q7_enum(std::type_identity<E>{}).value_of(name);
    return value ? std::optional(static_cast<E>(*value)) : std::nullopt;
}

template <NamedEnum E>
std::vector<E> enum_values()
{
    std::vector<E> values;
    for (const int value : q7_enum(std::type_identity<E>{}).values()) {
        values.push_back(static_cast<E>(value));
    }
    return values;
}

} // namespace q7
