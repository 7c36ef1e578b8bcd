/*
 * Reads, writes and describes structs by walking a table of their fields. Each row's `locate`
 * turns the untyped record pointer into a member pointer, which the row's codec then reads or
 * writes. The order of the rows matters: it is the order of writing, the index into the set of
 * keys seen, and the position in a record read from an array. A `Variant` first finds the
 * alternative by its tag, then hands the same JSON to that alternative's `Record`, which skips the
 * tag as an unknown key.
 */
#include "q7-base/record.hpp"

#include "q7-base/schema.hpp"
#include "q7-base/text.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <bitset>

namespace q7::json {
namespace {

/// As many as Q7_FOR_EACH takes.
constexpr std::size_t max_fields = 64;

ErrorInfo field_error(const Value& object, std::string_view problem, std::string_view key)
{
    return read_error(object, fmt::format("{} field `{}`", problem, key));
}

// A given key wins over every rule. Under `snake_case` the underscores that end a name are
// dropped, so a member `default_` has the key `default`.
std::string key_of(const Field& field)
{
    if (!field.given_key.empty()) {
        return std::string(field.given_key);
    }
    return field.has(Flag::snake_case) ? std::string(text::trim_end(field.member, "_"))
                                       : text::camel_case(field.member);
}

bool may_be_missing(const Field& field)
{
    return field.nullable || field.has(Flag::defaulted) || field.has(Flag::null_as_default);
}

// `omit_absent` counts only for a nullable field: set for a whole record, it still lets empty
// texts and lists be written.
bool omitted_when_empty(const Field& field)
{
    return field.has(Flag::omit_empty) || (field.nullable && field.has(Flag::omit_absent));
}

Result<void> read_field(const Field& field, const Value& json, void* record)
{
    // The member keeps the value it had, and neither the codec nor the check runs.
    if (json.is_null() && field.has(Flag::null_as_default)) {
        return {};
    }
    void* member = field.locate(record);
    TRY(field.codec->read(json, member));
    // The check gets the member after it is stored, which is how it can normalise it. A `parse`
    // error gives its bare message, since the new error is a parse failure already; other codes
    // keep theirs in the text.
    if (const auto checked = field.check ? field.check(member) : Result<void>(); !checked) {
        const auto& error = checked.error();
        return read_error(json, error.code == ErrorCode::parse ? error.message : error.to_string());
    }
    return {};
}

} // namespace

Record::Record(std::string_view name, std::initializer_list<Flag> flags, std::initializer_list<Field> fields)
    : name_(name), from_array_(std::ranges::count(flags, Flag::from_array) > 0)
{
    for (auto field : fields) {
        // The record's flags must be set before `key_of` runs, for `snake_case` decides the key.
        for (const auto flag : flags) {
            field.set(flag);
        }
        fields_.push_back({field, key_of(field)});
    }
}

Result<void> Record::read(const Value& json, void* record) const
{
    if (json.is_object()) {
        return read_object(json, record);
    }
    if (json.is_array() && from_array_) {
        return read_array(json, json.items(), record);
    }
    return invalid_type(json, fmt::format("struct {}", name_));
}

Result<void> Record::read_object(const Value& json, void* record) const
{
    // One bit for each row, by its index. `test` and `set` throw beyond `max_fields`, so a table
    // can't have more rows than that.
    std::bitset<max_fields> seen;
    for (const auto& member : json.members()) {
        const auto field = std::ranges::find_if(fields_, [&](const KeyedField& row) {
            // A key and its alias share one row, so an object that holds both is refused as a
            // duplicate. A flattened row has no key of its own to match.
            const bool named = row.key == member.key || (!row.second_key.empty() && row.second_key == member.key);
            return named && !row.has(Flag::flattened);
        });
        if (field == fields_.end()) {
            continue;
        }
        if (seen.test(field - fields_.begin())) {
            return field_error(member.value, "duplicate", field->key);
        }
        seen.set(field - fields_.begin());
        TRY(read_field(*field, member.value, record));
    }

    // Only now is it known which keys were absent. A flattened member reads the whole object again
    // and picks out its own keys; a missing field that may be missing is left untouched.
    for (std::size_t index = 0; const auto& field : fields_) {
        const bool missing = !seen.test(index++);
        if (field.has(Flag::flattened)) {
            TRY(read_field(field, json, record));
        } else if (missing && !may_be_missing(field)) {
            return field_error(json, "missing", field.key);
        }
    }
    return {};
}

Result<void> Record::read_array(const Value& array, std::span<const Value> values, void* record) const
{
    // Only fields at the end can be left out. With three fields of which just the last is
    // optional, two or three values fit, one or four do not. The size is compared first, or
    // `begin() + size` could pass the end.
    if (values.size() > fields_.size() ||
        !std::all_of(fields_.begin() + std::ssize(values), fields_.end(), may_be_missing)) {
        return read_error(array, fmt::format("invalid length {}, expected struct {} with {} elements", values.size(),
                                             name_, fields_.size()));
    }
    for (std::size_t index = 0; index < values.size(); ++index) {
        TRY(read_field(fields_[index], values[index], record));
    }
    return {};
}

void Record::write(Writer& writer, const void* record) const
{
    writer.begin_object();
    for (const auto& field : fields_) {
        // `locate` serves reading too and so takes a mutable pointer; nothing is changed through
        // it here.
        const void* member = field.locate(const_cast<void*>(record));
        if ((omitted_when_empty(field) && field.is_empty(member)) || (field.omit && field.omit(member))) {
            continue;
        }
        field.has(Flag::flattened) ? writer.splice_next() : writer.key(field.key);
        field.codec->write(writer, member);
    }
    writer.end_object();
}

std::string Record::typescript(Schema& schema) const
{
    return schema.declare(name_, this, [&] { return typescript_definition(schema); });
}

std::string Record::typescript_definition(Schema& schema) const
{
    std::vector<std::string> parts;
    std::string own_keys;
    for (const auto& field : fields_) {
        const auto type = field.codec->typescript(schema);
        if (field.has(Flag::flattened)) {
            // The keys of an absent optional are all missing from the object, hence `Partial`.
            parts.push_back(field.nullable ? fmt::format("Partial<NonNullable<{}>>", type) : type);
            continue;
        }
        // A key is optional when the writer may leave it out. In a type that the front end
        // authors, it is also optional when the reader can do without it.
        const bool optional = omitted_when_empty(field) || field.omit ||
                              (schema.author == Schema::Author::front_end && may_be_missing(field));
        const auto name = text::has_char_outside(field.key, "_") ? fmt::format("{:?}", field.key) : field.key;
        own_keys += fmt::format("  {}{}: {};\n", name, optional ? "?" : "", type);
    }
    if (!own_keys.empty()) {
        parts.push_back(fmt::format("{{\n{}}}", own_keys));
    }
    return parts.empty() ? "object" : text::join(parts, " & ");
}

// Returns the index into `tags`, which is also the index of the alternative: `Q7_VARIANT` checks
// that there are as many tags as alternatives, and they must be listed in the same order. The tag
// is a key of an object or the first value of an array.
Result<std::size_t> Variant::read_tag(const Value& json) const
{
    // Anything that is neither an object nor a filled array stops here, so `front()` below has a
    // value to return.
    if (!json.is_object() && json.items().empty()) {
        return invalid_type(json, fmt::format("enum {}", name));
    }
    if (const auto count = std::ranges::count(json.members(), tag_key, &Member::key); json.is_object() && count != 1) {
        return field_error(json, count == 0 ? "missing" : "duplicate", tag_key);
    }
    const auto& tag = json.is_object() ? json[tag_key] : json.items().front();
    if (!tag.text()) {
        return invalid_type(tag, "a string");
    }
    const auto found = std::ranges::find(tags, *tag.text());
    if (found == tags.end()) {
        return detail::unknown_variant(tag, *tag.text(), tags);
    }
    return found - tags.begin();
}

Result<void> Variant::read_alternative(const Value& json, const Record& table, void* record)
{
    // The first value is the tag, so the fields start at the second: `["circle", 2.0]` reads
    // `radius` from 2.0. Without `from_array`, `read` gets the array and refuses it.
    return json.is_array() && table.from_array_ ? table.read_array(json, json.items().subspan(1), record)
                                                : table.read(json, record);
}

void Variant::write(Writer& writer, std::size_t index, const Record& table, const void* record) const
{
    writer.begin_object();
    writer.key(tag_key);
    writer.text(tags[index]);
    // The record's keys go into the object already open, after the tag, instead of into a nested
    // one.
    writer.splice_next();
    table.write(writer, record);
    writer.end_object();
}

std::string Variant::typescript(Schema& schema, std::initializer_list<const Record*> alternatives) const
{
    return schema.declare(name, this, [&] {
        std::vector<std::string> types;
        // `tag` moves on with each alternative. A record without fields adds nothing to its tag,
        // so the type may read `{ kind: "dot" } | ({ kind: "circle" } & Circle)`.
        for (auto tag = tags.begin(); const auto* record : alternatives) {
            const auto tagged = fmt::format("{{ {}: {:?} }}", tag_key, *tag++);
            types.push_back(record->fields_.empty() ? tagged
                                                    : fmt::format("({} & {})", tagged, record->typescript(schema)));
        }
        return text::join(types, " | ");
    });
}

} // namespace q7::json
