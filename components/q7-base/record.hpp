#pragma once

// A record is a plain struct and one table of its fields, which drives its reader, its writer and its TypeScript type.
//
//     struct LoaderVersion {
//         std::string version;
//         std::optional<std::string> build_note;
//         bool stable = true;
//     };
//     Q7_RECORD(LoaderVersion, version, (build_note, omit_absent), (stable, defaulted, key("is_stable")));
//
//     const auto versions = TRY(json::parse<std::vector<LoaderVersion>>(body, url));
//
// Keys are the members' names in camelCase, written in the table's order. A `std::optional` may be missing or null
// and is written as null; any other field is required unless an option says otherwise. Unknown keys are skipped, and a
// known key twice is refused. The macros stand after the type, in its namespace. codec.hpp lists the member types.

#include "q7-base/codec.hpp"

#define Q7_RECORD(Type, ...) Q7_RECORD_WITH(Type, (), __VA_ARGS__)

/// The same, with flags for the whole record: `Q7_RECORD_WITH(Hit, (snake_case, defaulted), id, mod_name)`.
#define Q7_RECORD_WITH(Type, flags, ...)                                                                               \
    template <class Self = Type>                                                                                       \
    const ::q7::json::Record& q7_record(std::type_identity<Type>)                                                      \
    {                                                                                                                  \
        using enum ::q7::json::Flag;                                                                                   \
        using ::q7::json::key, ::q7::json::alias, ::q7::json::omit_if, ::q7::json::validated;                          \
        static const ::q7::json::Record q7_table(#Type, {Q7_UNWRAP(flags)},                                            \
                                                 {Q7_FOR_EACH(Q7_FIELD, Self, __VA_ARGS__)});                          \
        return q7_table;                                                                                               \
    }                                                                                                                  \
    static_assert(std::is_class_v<Type>)

#define Q7_FIELD(Type, member, ...) ::q7::json::field<&Type::member>(#member __VA_OPT__(, ) __VA_ARGS__)

/// Names a `std::variant` without a tag, which is read as its first alternative that fits, in the error when none does:
/// "data did not match any variant of untagged enum Dependency".
#define Q7_UNTAGGED(Type)                                                                                              \
    constexpr std::string_view q7_untagged_name(std::type_identity<Type>)                                              \
    {                                                                                                                  \
        return #Type;                                                                                                  \
    }                                                                                                                  \
    static_assert(std::variant_size_v<Type> >= 2)

/// Tags a `std::variant` of records: it is one object, whose first key names the alternative.
///
///     using Shape = std::variant<Dot, Circle>;
///     Q7_VARIANT(Shape, "kind", "dot", "circle");    // {"kind":"circle","radius":2.0}
#define Q7_VARIANT(Type, tag_key, ...)                                                                                 \
    template <class Self = Type>                                                                                       \
    const ::q7::json::Variant& q7_variant(std::type_identity<Type>)                                                    \
    {                                                                                                                  \
        static const ::q7::json::Variant q7_table{#Type, tag_key, {__VA_ARGS__}};                                      \
        return q7_table;                                                                                               \
    }                                                                                                                  \
    static_assert(std::initializer_list<const char*>{__VA_ARGS__}.size() == std::variant_size_v<Type>)

namespace q7::json {

/// Options of a field, or of all the fields of a record.
enum class Flag : unsigned {
    defaulted,       ///< When missing, the member keeps its initialiser.
    null_as_default, ///< The same, and when null too.
    omit_absent,     ///< Not written when it is an empty optional.
    omit_empty,      ///< Not written when it is that, or an empty list, map or text.
    flattened,       ///< The member's own keys lie in this object.
    snake_case,      ///< The key is the member's name as it stands.
    from_array,      ///< Of a record: it is also read from an array of its values in the table's order.
};

/// The key, where it cannot be derived from the member's name.
struct key {
    std::string_view name;
};

/// A second key, accepted when reading.
struct alias {
    std::string_view name;
};

/// The field is not written when `test(member)` holds.
template <auto test>
struct OmitIf {};
template <auto test>
inline constexpr OmitIf<test> omit_if;

/// After reading, `check(member)` may refuse the value by returning a failed `Result<void>`, or normalise it.
template <auto check>
struct Validated {};
template <auto check>
inline constexpr Validated<check> validated;

/// One row of a record's table.
struct Field {
    std::string_view member;
    const AnyCodec* codec = nullptr;
    void* (*locate)(void* record) = nullptr;
    bool (*is_empty)(const void* value) = nullptr;
    bool nullable = false;

    unsigned flags = 0;
    std::string_view given_key = {};
    std::string_view second_key = {};
    bool (*omit)(const void* value) = nullptr;
    Result<void> (*check)(void* value) = nullptr;

    void set(Flag flag) { flags |= 1U << std::to_underlying(flag); }
    bool has(Flag flag) const { return (flags & (1U << std::to_underlying(flag))) != 0; }
};

/// The table of one record type, and the code that all records share.
class Record {
public:
    Record(std::string_view name, std::initializer_list<Flag> flags, std::initializer_list<Field> fields);

    Result<void> read(const Value& json, void* record) const;
    void write(Writer& writer, const void* record) const;
    std::string typescript(Schema& schema) const;

private:
    friend struct Variant;

    struct KeyedField : Field {
        std::string key;
    };

    Result<void> read_object(const Value& json, void* record) const;
    /// `values` are those of `array` that hold the fields.
    Result<void> read_array(const Value& array, std::span<const Value> values, void* record) const;
    std::string typescript_definition(Schema& schema) const;

    std::string_view name_;
    bool from_array_ = false;
    std::vector<KeyedField> fields_;
};

/// The tags of one variant type.
struct Variant {
    std::string_view name;
    std::string_view tag_key;
    std::vector<std::string> tags;

    Result<std::size_t> read_tag(const Value& json) const;
    static Result<void> read_alternative(const Value& json, const Record& table, void* record);
    void write(Writer& writer, std::size_t index, const Record& table, const void* record) const;
    std::string typescript(Schema& schema, std::initializer_list<const Record*> alternatives) const;
};

namespace detail {

template <class T>
inline constexpr bool is_nullable = std::same_as<T, std::monostate>;
template <class T>
inline constexpr bool is_nullable<std::optional<T>> = true;

template <class T>
bool is_empty([[maybe_unused]] const void* erased)
{
    if constexpr (std::same_as<T, std::monostate>) {
        return true;
    } else if constexpr (is_nullable<T>) {
        return !static_cast<const T*>(erased)->has_value();
    } else if constexpr (std::same_as<T, Value>) {
        return static_cast<const T*>(erased)->is_null();
    } else if constexpr (requires(const T& value) { value.empty(); }) {
        return static_cast<const T*>(erased)->empty();
    } else {
        return false;
    }
}

/// Applies the options of a field whose member has the type `T`.
template <class T>
struct Options {
    static void apply(Field& field, Flag flag) { field.set(flag); }
    static void apply(Field& field, key given) { field.given_key = given.name; }
    static void apply(Field& field, alias second) { field.second_key = second.name; }

    template <auto test>
    static void apply(Field& field, OmitIf<test>)
    {
        field.omit = [](const void* value) -> bool { return test(*static_cast<const T*>(value)); };
    }

    template <auto check>
    static void apply(Field& field, Validated<check>)
    {
        field.check = [](void* value) -> Result<void> { return check(*static_cast<T*>(value)); };
    }
};

template <class Pointer>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Owner = R;
    using Type = T;
};

template <class T>
const Record& record_of()
{
    return q7_record(std::type_identity<T>{});
}

} // namespace detail

template <auto member>
Field field(std::string_view name, auto... options)
{
    using Owner = typename detail::MemberOf<decltype(member)>::Owner;
    using T = typename detail::MemberOf<decltype(member)>::Type;
    Field row{
        .member = name,
        .codec = &any_codec<T>,
        .locate = [](void* record) -> void* { return &(static_cast<Owner*>(record)->*member); },
        .is_empty = detail::is_empty<T>,
        .nullable = detail::is_nullable<T>,
    };
    (detail::Options<T>::apply(row, options), ...);
    return row;
}

template <class T>
    requires requires { q7_record(std::type_identity<T>{}); }
struct Codec<T> {
    static Result<void> read(const Value& json, T& out) { return detail::record_of<T>().read(json, &out); }
    static void write(Writer& writer, const T& value) { detail::record_of<T>().write(writer, &value); }
    static std::string typescript(Schema& schema) { return detail::record_of<T>().typescript(schema); }
};

template <class... Alternative>
    requires TaggedVariant<std::variant<Alternative...>>
struct Codec<std::variant<Alternative...>> {
    using Self = std::variant<Alternative...>;

    static const Variant& table() { return q7_variant(std::type_identity<Self>{}); }

    static Result<void> read(const Value& json, Self& out)
    {
        constexpr std::array readers{+[](const Value& object, Self& variant) {
            auto& held = variant.template emplace<Alternative>();
            return Variant::read_alternative(object, detail::record_of<Alternative>(), &held);
        }...};
        const auto index = TRY(table().read_tag(json));
        return readers[index](json, out);
    }
    static void write(Writer& writer, const Self& variant)
    {
        const auto write_held = [&]<class Held>(const Held& held) {
            table().write(writer, variant.index(), detail::record_of<Held>(), &held);
        };
        std::visit(write_held, variant);
    }
    static std::string typescript(Schema& schema)
    {
        return table().typescript(schema, {&detail::record_of<Alternative>()...});
    }
};

/// Reads a `T` out of a tree. A failure has code `parse`, and `source` (a path, URL or name) as a detail.
template <class T>
Result<T> read(const Value& json, std::string_view source)
{
    T value{};
    if (auto done = Codec<T>::read(json, value); !done) {
        return std::unexpected(ErrorInfo::from_json(std::move(done.error().message), source));
    }
    return value;
}

/// Reads a `T`, or any `Value`, out of JSON text; fails as `read` does.
template <class T = Value>
Result<T> parse(std::string_view text, std::string_view source)
{
    auto tree = parse_tree(text);
    if (!tree) {
        return std::unexpected(ErrorInfo::from_json(std::move(tree.error().message), source));
    }
    if constexpr (std::same_as<T, Value>) {
        return tree;
    } else {
        last_read_error_at() = nullptr;
        T value{};
        if (auto done = Codec<T>::read(*tree, value); !done) {
            auto message = std::move(done.error().message) + position_of(text, *tree, last_read_error_at());
            return std::unexpected(ErrorInfo::from_json(std::move(message), source));
        }
        return value;
    }
}

/// The form for the wire. Bytes that are not UTF-8 are replaced.
template <class T>
std::string compact(const T& value)
{
    Writer writer(Layout::compact);
    Codec<T>::write(writer, value);
    return std::move(writer).take();
}

/// The form for files. Fails when a path is not UTF-8, for it could not be read back.
template <class T>
Result<std::string> pretty(const T& value)
{
    Writer writer(Layout::pretty);
    Codec<T>::write(writer, value);
    if (writer.lossy()) {
        return ErrorInfo(ErrorCode::parse, "path contains invalid UTF-8 characters");
    }
    return std::move(writer).take();
}

/// `value` as a tree, which is written with its keys sorted.
template <class T>
Value to_value(const T& value)
{
    return parse_tree(compact(value)).value_or(Value());
}

/// A record written as its tree, its keys sorted at every depth: the form in which it is sent to a service.
template <class T>
struct SortedKeys {
    T value;
};

template <class T>
struct Codec<SortedKeys<T>> {
    static Result<void> read(const Value& json, SortedKeys<T>& out) { return Codec<T>::read(json, out.value); }
    static void write(Writer& writer, const SortedKeys<T>& sorted) { writer.value(to_value(sorted.value)); }
    static std::string typescript(Schema& schema) { return Codec<T>::typescript(schema); }
};

} // namespace q7::json

namespace q7 {

Q7_ENUM(ErrorCode, network, http, hash_mismatch, size_mismatch, io, parse, unsafe_path, not_found, unsupported, offline,
        process, database, other);
Q7_RECORD(ErrorInfo, code, message, context);

} // namespace q7
