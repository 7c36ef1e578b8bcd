#pragma once

// How each C++ type is read from JSON, written as JSON and described to TypeScript.

#include "q7-base/enum.hpp"
#include "q7-base/json.hpp"
#include "q7-base/time.hpp"

#include <array>
#include <limits>
#include <map>
#include <tuple>

namespace q7::json {

class Schema;

/// Specialise this for a type with a form of its own:
///
///     static Result<void> read(const Value& json, T& out);
///     static void write(Writer& writer, const T& value);
///     static std::string typescript(Schema& schema);
template <class T>
struct Codec;

/// A failure to read the value `at`. It is noted for this thread, so that a reader of text can say where `at` is.
ErrorInfo read_error(const Value& at, std::string message);
/// The value of the last `read_error` of this thread. A reader clears it before it starts.
const Value*& last_read_error_at();

/// "invalid type: integer `5`, expected a string"
ErrorInfo invalid_type(const Value& found, std::string_view expected);
/// "invalid value: integer `-1`, expected u32"
ErrorInfo invalid_value(const Value& found, std::string_view expected);

/// A codec without its type, so that records, lists and variants are compiled once and not for each element type.
struct AnyCodec {
    Result<void> (*read)(const Value& json, void* out);
    void (*write)(Writer& writer, const void* value);
    std::string (*typescript)(Schema& schema);
};

template <class T>
inline constexpr AnyCodec any_codec{
    [](const Value& json, void* out) { return Codec<T>::read(json, *static_cast<T*>(out)); },
    [](Writer& writer, const void* value) { Codec<T>::write(writer, *static_cast<const T*>(value)); },
    [](Schema& schema) { return Codec<T>::typescript(schema); },
};

namespace detail {

using Slot = void* (*)(void* container, std::string_view key);

Result<void> check_integer(const Value& json, std::int64_t min, std::uint64_t max);
Result<void> read_enum(const Value& json, const EnumTable& table, int& out);
Result<void> read_list(const Value& json, const AnyCodec& element, void* list, Slot append);
Result<void> read_map(const Value& json, const AnyCodec& element, void* map, Slot insert);
Result<void> check_tuple(const Value& json, std::size_t size);
ErrorInfo no_alternative_fits(const Value& json);
ErrorInfo no_alternative_fits(const Value& json, std::string_view type);
std::string enum_type(Schema& schema, const EnumTable& table);
std::string list_type(const std::string& element);
std::string joined_types(std::initializer_list<std::string> types, std::string_view separator);

template <class T>
struct CompiledCodec {
    static Result<void> read(const Value& json, T& out);
    static void write(Writer& writer, const T& value);
    static std::string typescript(Schema& schema);
};

template <class T, class... Types>
concept OneOf = (std::same_as<T, Types> || ...);

} // namespace detail

/// `std::monostate` is null, `Value` is any JSON, and a `Timestamp` is RFC 3339 text.
template <detail::OneOf<std::monostate, bool, float, double, std::string, fs::path, Timestamp, Value> T>
struct Codec<T> : detail::CompiledCodec<T> {};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Codec<T> {
    static Result<void> read(const Value& json, T& out)
    {
        TRY(detail::check_integer(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        out = json.u64() ? static_cast<T>(*json.u64()) : static_cast<T>(*json.i64());
        return {};
    }
    static void write(Writer& writer, T number)
    {
        writer.integer(std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>{number});
    }
    static std::string typescript(Schema&) { return "number"; }
};

template <NamedEnum E>
struct Codec<E> {
    static Result<void> read(const Value& json, E& out)
    {
        int value = 0;
        TRY(detail::read_enum(json, q7_enum(std::type_identity<E>{}), value));
        out = static_cast<E>(value);
        return {};
    }
    static void write(Writer& writer, E value) { writer.text(enum_name(value)); }
    static std::string typescript(Schema& schema)
    {
        return detail::enum_type(schema, q7_enum(std::type_identity<E>{}));
    }
};

/// A text that is checked when it is made, such as a relative path or a digest.
template <class T>
concept CheckedText = std::default_initializable<T> && requires(const T& value) {
    { T::parse(std::string_view()) } -> std::same_as<Result<T>>;
    { value.str() } -> std::convertible_to<std::string_view>;
};

template <CheckedText T>
struct Codec<T> {
    static Result<void> read(const Value& json, T& out)
    {
        if (!json.text()) {
            return invalid_type(json, "a string");
        }
        auto checked = T::parse(*json.text());
        if (!checked) {
            return read_error(json, checked.error().to_string());
        }
        out = std::move(*checked);
        return {};
    }
    static void write(Writer& writer, const T& value) { writer.text(value.str()); }
    static std::string typescript(Schema&) { return "string"; }
};

template <class T>
struct Codec<std::optional<T>> {
    static Result<void> read(const Value& json, std::optional<T>& out)
    {
        out.reset();
        return json.is_null() ? Result<void>() : Codec<T>::read(json, out.emplace(T{}));
    }
    static void write(Writer& writer, const std::optional<T>& value)
    {
        value ? Codec<T>::write(writer, *value) : writer.null();
    }
    static std::string typescript(Schema& schema) { return Codec<T>::typescript(schema) + " | null"; }
};

template <class T>
struct Codec<std::vector<T>> {
    static Result<void> read(const Value& json, std::vector<T>& out)
    {
        out.clear();
        out.reserve(json.items().size());
        return detail::read_list(json, any_codec<T>, &out, [](void* list, std::string_view) -> void* {
            return &static_cast<std::vector<T>*>(list)->emplace_back();
        });
    }
    static void write(Writer& writer, const std::vector<T>& list)
    {
        writer.begin_array();
        for (const auto& item : list) {
            Codec<T>::write(writer, item);
        }
        writer.end_array();
    }
    static std::string typescript(Schema& schema) { return detail::list_type(Codec<T>::typescript(schema)); }
};

/// Of a repeated key, the last value counts.
template <class T, class Order>
struct Codec<std::map<std::string, T, Order>> {
    using Map = std::map<std::string, T, Order>;

    static Result<void> read(const Value& json, Map& out)
    {
        out.clear();
        return detail::read_map(json, any_codec<T>, &out, [](void* map, std::string_view key) -> void* {
            return &static_cast<Map*>(map)->insert_or_assign(std::string(key), T{}).first->second;
        });
    }
    static void write(Writer& writer, const Map& map)
    {
        writer.begin_object();
        for (const auto& [key, value] : map) {
            writer.key(key);
            Codec<T>::write(writer, value);
        }
        writer.end_object();
    }
    static std::string typescript(Schema& schema) { return "Record<string, " + Codec<T>::typescript(schema) + ">"; }
};

/// `std::pair`, `std::tuple` and `std::array`: an array of exactly that many values.
template <class T>
    requires requires { std::tuple_size<T>::value; }
struct Codec<T> {
    static Result<void> read(const Value& json, T& out)
    {
        auto result = detail::check_tuple(json, std::tuple_size_v<T>);
        std::size_t index = 0;
        const auto read_next = [&]<class Item>(Item& item) {
            if (result) {
                result = Codec<Item>::read(json[index++], item);
            }
        };
        std::apply([&](auto&... items) { (read_next(items), ...); }, out);
        return result;
    }
    static void write(Writer& writer, const T& tuple)
    {
        writer.begin_array();
        std::apply([&]<class... Item>(const Item&... items) { (Codec<Item>::write(writer, items), ...); }, tuple);
        writer.end_array();
    }
    static std::string typescript(Schema& schema)
    {
        const auto types = [&]<class... Item>(const Item&...) {
            return detail::joined_types({Codec<Item>::typescript(schema)...}, ", ");
        };
        return "[" + std::apply(types, T{}) + "]";
    }
};

template <class T>
concept TaggedVariant = requires { q7_variant(std::type_identity<T>{}); };

template <class T>
concept NamedUntagged = requires { q7_untagged_name(std::type_identity<T>{}); };

/// A variant without Q7_VARIANT has no tag: it is read as the first alternative that fits.
template <class... Alternative>
    requires(!TaggedVariant<std::variant<Alternative...>>)
struct Codec<std::variant<Alternative...>> {
    using Self = std::variant<Alternative...>;

    static Result<void> read(const Value& json, Self& out)
    {
        // An alternative that does not fit is no failure of the document, nor a place in it to report.
        const auto* failed_before = last_read_error_at();
        if ((Codec<Alternative>::read(json, out.template emplace<Alternative>()).has_value() || ...)) {
            last_read_error_at() = failed_before;
            return {};
        }
        if constexpr (NamedUntagged<Self>) {
            return detail::no_alternative_fits(json, q7_untagged_name(std::type_identity<Self>{}));
        } else {
            return detail::no_alternative_fits(json);
        }
    }
    static void write(Writer& writer, const Self& variant)
    {
        std::visit([&]<class Held>(const Held& held) { Codec<Held>::write(writer, held); }, variant);
    }
    static std::string typescript(Schema& schema)
    {
        return detail::joined_types({Codec<Alternative>::typescript(schema)...}, " | ");
    }
};

namespace detail {

/// "unknown variant `x`, expected `a` or `b`": `at` is the value that names `found`.
ErrorInfo unknown_variant(const Value& at, std::string_view found, std::span<const std::string> expected);

} // namespace detail
} // namespace q7::json
