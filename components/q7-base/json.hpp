#pragma once

// JSON text and its tree. Typed reading and writing is in record.hpp.

#include "q7-base/error.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace q7::json {

class Value;
struct Member;

using Array = std::vector<Value>;
/// Members in document order. Repeated keys are kept, so that a record can refuse them.
using Object = std::vector<Member>;

/// Any JSON value. Looking into one never fails: what is missing or of another type is null, none or empty, so
/// `version["files"][0]["url"].text()` needs no checks on the way.
///
///     const json::Value body = json::Object{{"name", name}, {"ids", json::Array{1, 2}}};
class Value {
public:
    Value() noexcept;
    Value(std::nullptr_t) noexcept;
    Value(std::same_as<bool> auto flag) : Value() { set(flag); }
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    Value(Integer number) : Value()
    {
        std::cmp_less(number, 0) ? set(static_cast<std::int64_t>(number)) : set(static_cast<std::uint64_t>(number));
    }
    Value(double number);
    Value(std::string text);
    Value(std::string_view text);
    Value(const char* text);
    Value(Array items);
    Value(Object members);

    // Out of line: a recursive variant is costly to compile.
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    bool is_null() const;
    bool is_array() const;
    bool is_object() const;

    std::optional<bool> boolean() const;
    std::optional<std::string_view> text() const;
    /// A number written without fraction or exponent that fits the type: `1.0` is no integer.
    std::optional<std::uint64_t> u64() const;
    std::optional<std::int64_t> i64() const;
    /// Any number.
    std::optional<double> number() const;
    std::span<const Value> items() const;
    std::span<const Member> members() const;

    /// The last member named `key`, or nullptr.
    const Value* find(std::string_view key) const;
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;

    /// Adds or replaces a member; anything but an object becomes an empty one first.
    void set(std::string_view key, Value value);

    /// Equal when they are written alike: the order of keys does not count.
    bool operator==(const Value& other) const;

private:
    friend class TreeBuilder;

    void set(bool flag);
    void set(std::int64_t negative);
    void set(std::uint64_t number);

    std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

struct Member {
    std::string key;
    Value value;
};

inline constexpr std::size_t max_depth = 128;
/// Each value costs tens of bytes in the tree, and the largest document that the launcher reads has some thousands.
inline constexpr std::size_t max_values = 1'000'000;

/// Reads strict UTF-8 JSON of at most `max_values` values, nested at most `max_depth` deep. The error has code `parse`
/// and names line and column.
Result<Value> parse_tree(std::string_view text);

/// " at line 3 column 14": where `node`, a value within `tree` as `parse_tree` read it out of `text`, ends. Empty
/// when `node` is not within `tree`.
std::string position_of(std::string_view text, const Value& tree, const Value* node);

enum class Layout { compact, pretty };

/// Writes one JSON document piece by piece. Its output is always valid UTF-8.
class Writer {
public:
    explicit Writer(Layout layout) : layout_(layout) {}

    void null();
    void boolean(bool flag);
    void integer(std::int64_t number);
    void integer(std::uint64_t number);
    /// The shortest form that reads back the same, with a point or an exponent; null when not finite.
    void number(double number);
    void number(float number);
    void text(std::string_view text);
    /// Like `text`, but bytes that had to be replaced make the document `lossy`.
    void path(const fs::path& path);
    /// Objects are written sorted by key; of a repeated key, the last.
    void value(const Value& value);

    void begin_array();
    void end_array();
    void begin_object();
    void key(std::string_view key);
    void end_object();
    /// The next value, an object or null, adds its members to the object that is open.
    void splice_next() { splicing_ = true; }

    bool lossy() const { return lossy_; }
    std::string take() && { return std::move(out_); }

private:
    void begin_value();
    void begin_element();
    void open(char bracket);
    void close(char bracket);
    void new_line();
    void quote(std::string_view text);
    void decimal(std::string digits);
    void sorted_object(std::span<const Member> members);

    Layout layout_;
    std::string out_;
    std::vector<bool> spliced_; ///< For each open object, whether it has no braces of its own.
    std::size_t depth_ = 0;
    bool empty_ = true;
    bool after_key_ = false;
    bool splicing_ = false;
    bool lossy_ = false;
};

} // namespace q7::json
