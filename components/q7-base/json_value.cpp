/*
 * Holds one JSON value in a variant and reads it through accessors that answer none, empty or null
 * for a type that does not match. The integer alternatives are split by sign: the constructor
 * stores negatives as signed and all others as unsigned, and i64 and number rely on that. Equality
 * goes through Writer, so it follows the rules of the written form.
 */
#include "q7-base/json.hpp"

#include <algorithm>

namespace q7::json {
namespace {

const Value& null_value()
{
    // Static, because operator[] returns a reference to it that must outlive the call and allow
    // further lookups.
    static const Value null;
    return null;
}

template <class Held, class Given = Held>
std::optional<Given> held(const auto& data)
{
    const auto* value = std::get_if<Held>(&data);
    // With a view or span as Given nothing is copied; the result points into the Value and is good
    // only until that changes.
    return value ? std::optional<Given>(*value) : std::nullopt;
}

std::string canonical_text(const Value& value)
{
    Writer writer(Layout::compact);
    writer.value(value);
    return std::move(writer).take();
}

} // namespace

Value::Value() noexcept = default;
Value::Value(std::nullptr_t) noexcept {}
Value::Value(double number) : data_(number) {}
Value::Value(std::string text) : data_(std::move(text)) {}
Value::Value(std::string_view text) : data_(std::string(text)) {}
Value::Value(const char* text) : data_(std::string(text)) {}
Value::Value(Array items) : data_(std::move(items)) {}
Value::Value(Object members) : data_(std::move(members)) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

void Value::set(bool flag)
{
    data_ = flag;
}

void Value::set(std::int64_t negative)
{
    data_ = negative;
}

void Value::set(std::uint64_t number)
{
    data_ = number;
}

bool Value::is_null() const
{
    return std::holds_alternative<std::nullptr_t>(data_);
}

bool Value::is_array() const
{
    return std::holds_alternative<Array>(data_);
}

bool Value::is_object() const
{
    return std::holds_alternative<Object>(data_);
}

std::optional<bool> Value::boolean() const
{
    return held<bool>(data_);
}

std::optional<std::string_view> Value::text() const
{
    return held<std::string, std::string_view>(data_);
}

std::optional<std::uint64_t> Value::u64() const
{
    return held<std::uint64_t>(data_);
}

std::optional<std::int64_t> Value::i64() const
{
    // Non-negative numbers are stored unsigned, so 5 is found here. One above the signed maximum
    // fails the range check, and the lookup below then finds nothing.
    if (const auto positive = u64(); positive && std::in_range<std::int64_t>(*positive)) {
        return static_cast<std::int64_t>(*positive);
    }
    return held<std::int64_t>(data_);
}

std::optional<double> Value::number() const
{
    if (const auto positive = u64()) {
        // Integers beyond 2^53 may be rounded.
        return static_cast<double>(*positive);
    }
    if (const auto negative = i64()) {
        return static_cast<double>(*negative);
    }
    return held<double>(data_);
}

std::span<const Value> Value::items() const
{
    return held<Array, std::span<const Value>>(data_).value_or(std::span<const Value>());
}

std::span<const Member> Value::members() const
{
    return held<Object, std::span<const Member>>(data_).value_or(std::span<const Member>());
}

const Value* Value::find(std::string_view key) const
{
    const auto all = members();
    // Searched from the back, so {"a":1,"a":2} gives 2, the same member that Writer keeps.
    const auto found = std::ranges::find(all.rbegin(), all.rend(), key, &Member::key);
    return found == all.rend() ? nullptr : &found->value;
}

const Value& Value::operator[](std::string_view key) const
{
    const auto* found = find(key);
    return found ? *found : null_value();
}

const Value& Value::operator[](std::size_t index) const
{
    return index < items().size() ? items()[index] : null_value();
}

void Value::set(std::string_view key, Value value)
{
    auto& object = is_object() ? std::get<Object>(data_) : data_.emplace<Object>();
    Member added{std::string(key), std::move(value)};
    // Removes every repeat of the key. The new member goes last: setting "a" in {"a":1,"b":2}
    // leaves "b" before "a". Comparing with the copied key matters, as the argument may view a
    // name that is being erased.
    std::erase_if(object, [&](const Member& member) { return member.key == added.key; });
    object.push_back(std::move(added));
}

bool Value::operator==(const Value& other) const
{
    // Thus 1 and 1.0 differ, a NaN equals null, and of repeated keys only the last counts.
    return canonical_text(*this) == canonical_text(other);
}

} // namespace q7::json
