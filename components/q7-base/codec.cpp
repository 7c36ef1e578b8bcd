#include "q7-base/codec.hpp"

#include "q7-base/schema.hpp"
#include "q7-base/text.hpp"

#include <fmt/format.h>

#include <bit>

namespace q7::json {
namespace {

std::string describe(const Value& value)
{
    constexpr std::size_t longest_quote = 100;
    if (const auto text = value.text()) {
        return fmt::format("string {:?}", text::first_chars(*text, longest_quote));
    }
    if (value.is_array() || value.is_object()) {
        return value.is_array() ? "sequence" : "map";
    }
    if (value.is_null()) {
        return "null";
    }
    const auto* kind = value.boolean() ? "boolean" : value.u64() || value.i64() ? "integer" : "floating point";
    Writer writer(Layout::compact);
    writer.value(value);
    return fmt::format("{} `{}`", kind, std::move(writer).take());
}

template <class Found, class Out>
Result<void> assign(const std::optional<Found>& found, Out& out, const Value& json, std::string_view expected)
{
    if (!found) {
        return invalid_type(json, expected);
    }
    out = static_cast<Out>(*found);
    return {};
}

} // namespace

ErrorInfo read_error(const Value& at, std::string message)
{
    last_read_error_at() = &at;
    return {ErrorCode::parse, std::move(message)};
}

const Value*& last_read_error_at()
{
    thread_local const Value* at = nullptr;
    return at;
}

ErrorInfo invalid_type(const Value& found, std::string_view expected)
{
    return read_error(found, fmt::format("invalid type: {}, expected {}", describe(found), expected));
}

ErrorInfo invalid_value(const Value& found, std::string_view expected)
{
    return read_error(found, fmt::format("invalid value: {}, expected {}", describe(found), expected));
}

namespace detail {

template <class T>
Result<void> CompiledCodec<T>::read(const Value& json, T& out)
{
    if constexpr (std::same_as<T, std::monostate>) {
        return json.is_null() ? Result<void>() : invalid_type(json, "null");
    } else if constexpr (std::same_as<T, bool>) {
        return assign(json.boolean(), out, json, "a boolean");
    } else if constexpr (std::floating_point<T>) {
        return assign(json.number(), out, json, "a number");
    } else if constexpr (std::same_as<T, Timestamp>) {
        constexpr auto expected = "an RFC 3339 date and time";
        const auto time = parse_rfc3339(json.text().value_or(""));
        return json.text() && !time ? invalid_value(json, expected) : assign(time, out, json, expected);
    } else if constexpr (std::same_as<T, Value>) {
        out = json;
        return {};
    } else {
        return assign(json.text(), out, json, "a string");
    }
}

template <class T>
void CompiledCodec<T>::write(Writer& writer, [[maybe_unused]] const T& value)
{
    if constexpr (std::same_as<T, std::monostate>) {
        writer.null();
    } else if constexpr (std::same_as<T, bool>) {
        writer.boolean(value);
    } else if constexpr (std::floating_point<T>) {
        writer.number(value);
    } else if constexpr (std::same_as<T, Timestamp>) {
        writer.text(to_rfc3339(value));
    } else if constexpr (std::same_as<T, Value>) {
        writer.value(value);
    } else if constexpr (std::same_as<T, fs::path>) {
        writer.path(value);
    } else {
        writer.text(value);
    }
}

template <class T>
std::string CompiledCodec<T>::typescript(Schema& /*schema*/)
{
    return std::same_as<T, std::monostate> ? "null"
           : std::same_as<T, bool>         ? "boolean"
           : std::floating_point<T>        ? "number"
           : std::same_as<T, Value>        ? "unknown"
                                           : "string";
}

template struct CompiledCodec<std::monostate>;
template struct CompiledCodec<bool>;
template struct CompiledCodec<float>;
template struct CompiledCodec<double>;
template struct CompiledCodec<std::string>;
template struct CompiledCodec<fs::path>;
template struct CompiledCodec<Timestamp>;
template struct CompiledCodec<Value>;

Result<void> check_integer(const Value& json, std::int64_t min, std::uint64_t max)
{
    const auto positive = json.u64();
    const auto negative = json.i64();
    if (positive ? *positive <= max : negative && *negative >= min) {
        return {};
    }
    const auto expected =
        min < 0 ? fmt::format("i{}", std::bit_width(max) + 1) : fmt::format("u{}", std::bit_width(max));
    return positive || negative ? invalid_value(json, expected) : invalid_type(json, expected);
}

Result<void> read_enum(const Value& json, const EnumTable& table, int& out)
{
    // A name is also written as an object of that one key, whose value is null.
    const auto members = json.is_object() ? json.members() : std::span<const Member>();
    const bool named_key = members.size() == 1 && members.front().value.is_null();
    const auto name = named_key ? std::optional<std::string_view>(members.front().key) : json.text();
    if (!name) {
        return invalid_type(json, fmt::format("enum {}", table.type_name()));
    }
    const auto value = table.value_of(*name);
    if (!value) {
        return unknown_variant(json, *name, table.names());
    }
    out = *value;
    return {};
}

Result<void> read_list(const Value& json, const AnyCodec& element, void* list, Slot append)
{
    if (!json.is_array()) {
        return invalid_type(json, "a sequence");
    }
    for (const auto& item : json.items()) {
        TRY(element.read(item, append(list, {})));
    }
    return {};
}

Result<void> read_map(const Value& json, const AnyCodec& element, void* map, Slot insert)
{
    if (!json.is_object()) {
        return invalid_type(json, "a map");
    }
    for (const auto& [key, value] : json.members()) {
        TRY(element.read(value, insert(map, key)));
    }
    return {};
}

Result<void> check_tuple(const Value& json, std::size_t size)
{
    if (json.is_array() && json.items().size() == size) {
        return {};
    }
    const auto expected = fmt::format("a tuple of size {}", size);
    if (!json.is_array()) {
        return invalid_type(json, expected);
    }
    return read_error(json, fmt::format("invalid length {}, expected {}", json.items().size(), expected));
}

ErrorInfo no_alternative_fits(const Value& json)
{
    return read_error(json, fmt::format("data did not match any variant: {}", describe(json)));
}

ErrorInfo no_alternative_fits(const Value& json, std::string_view type)
{
    return read_error(json, fmt::format("data did not match any variant of untagged enum {}", type));
}

ErrorInfo unknown_variant(const Value& at, std::string_view found, std::span<const std::string> expected)
{
    const auto choices = expected.size() > 2 ? fmt::format("one of `{}`", fmt::join(expected, "`, `"))
                                             : fmt::format("`{}`", fmt::join(expected, "` or `"));
    return read_error(at, fmt::format("unknown variant `{}`, expected {}", found, choices));
}

std::string enum_type(Schema& schema, const EnumTable& table)
{
    return schema.declare(table.type_name(), &table, [&] { return Schema::one_of(table.names()); });
}

std::string list_type(const std::string& element)
{
    return element.contains(' ') ? fmt::format("({})[]", element) : element + "[]";
}

std::string joined_types(std::initializer_list<std::string> types, std::string_view separator)
{
    return text::join(types, separator);
}

} // namespace detail
} // namespace q7::json
