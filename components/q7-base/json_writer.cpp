/*
 * Appends JSON to out_ while a few flags decide the punctuation. Values go through begin_value,
 * which adds a comma and line break unless a key came just before or nothing is open. Callers must
 * pair each begin with its end and follow each key with one value. splice_next affects just the
 * next object or null, which consumes the flag.
 */
#include "q7-base/json.hpp"
#include "q7-base/text.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace q7::json {
namespace {

constexpr std::size_t indent_width = 2;

bool needs_escape(char c)
{
    // Without the cast, bytes of multi-byte UTF-8 would be negative where char is signed, and
    // would count as control characters.
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < ' ';
}

std::string escape(char c)
{
    constexpr std::string_view characters = "\"\\\b\f\n\r\t";
    constexpr std::string_view letters = "\"\\bfnrt";
    const auto at = characters.find(c);
    return at == std::string_view::npos ? fmt::format("\\u{:04x}", int{c}) : std::string{'\\', letters[at]};
}

} // namespace

void Writer::null()
{
    // A spliced null adds no members, so it writes nothing.
    if (!std::exchange(splicing_, false)) {
        begin_value();
        out_ += "null";
    }
}

void Writer::boolean(bool flag)
{
    begin_value();
    out_ += flag ? "true" : "false";
}

void Writer::integer(std::int64_t number)
{
    begin_value();
    out_ += std::to_string(number);
}

void Writer::integer(std::uint64_t number)
{
    begin_value();
    out_ += std::to_string(number);
}

void Writer::number(double number)
{
    std::isfinite(number) ? decimal(fmt::format("{}", number)) : null();
}

void Writer::number(float number)
{
    // Not widened to double, which would turn 0.1f into 0.10000000149011612.
    std::isfinite(number) ? decimal(fmt::format("{}", number)) : null();
}

void Writer::text(std::string_view text)
{
    begin_value();
    quote(text);
}

void Writer::path(const fs::path& path)
{
    // Checked here because quote replaces bad bytes without a trace. Once set, the flag stays.
    lossy_ = lossy_ || !text::is_valid_utf8(path.native());
    text(path.native());
}

void Writer::value(const Value& value)
{
    if (value.is_object()) {
        sorted_object(value.members());
    } else if (value.is_array()) {
        begin_array();
        for (const auto& item : value.items()) {
            this->value(item);
        }
        end_array();
    } else if (const auto string = value.text()) {
        text(*string);
    } else if (const auto flag = value.boolean()) {
        // The integer checks below must precede number(), which accepts integers too and would
        // write 5 as 5.0.
        boolean(*flag);
    } else if (const auto positive = value.u64()) {
        integer(*positive);
    } else if (const auto negative = value.i64()) {
        integer(*negative);
    } else if (const auto real = value.number()) {
        number(*real);
    } else {
        null();
    }
}

void Writer::begin_array()
{
    open('[');
}

void Writer::end_array()
{
    close(']');
}

void Writer::begin_object()
{
    // A spliced object leaves depth_ and empty_ alone, so its members continue the outer list:
    // {"b":2} spliced after "a":1 gives {"a":1,"b":2}. Objects nested in it get braces again.
    spliced_.push_back(std::exchange(splicing_, false));
    if (!spliced_.back()) {
        open('{');
    }
}

void Writer::key(std::string_view key)
{
    begin_element();
    quote(key);
    out_ += layout_ == Layout::pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::end_object()
{
    if (!spliced_.back()) {
        close('}');
    }
    spliced_.pop_back();
}

void Writer::begin_value()
{
    // The exchange comes first so that the flag is cleared at any depth.
    if (!std::exchange(after_key_, false) && depth_ > 0) {
        begin_element();
    }
}

void Writer::begin_element()
{
    if (!std::exchange(empty_, false)) {
        out_ += ',';
    }
    new_line();
}

void Writer::open(char bracket)
{
    begin_value();
    out_ += bracket;
    ++depth_;
    empty_ = true;
}

void Writer::close(char bracket)
{
    --depth_;
    // One flag serves all levels: it is false afterwards because the parent now has this container
    // as an element. An empty container skips the line break and stays "[]".
    if (!std::exchange(empty_, false)) {
        new_line();
    }
    out_ += bracket;
}

void Writer::new_line()
{
    if (layout_ == Layout::pretty) {
        out_ += '\n';
        out_.append(depth_ * indent_width, ' ');
    }
}

void Writer::quote(std::string_view text)
{
    if (!text::is_valid_utf8(text)) {
        quote(text::to_valid_utf8(text));
        return;
    }
    out_ += '"';
    // Copies each run of plain characters in one go, then escapes the character that ended it.
    for (const auto* next = text.begin(); next != text.end();) {
        const auto* special = std::find_if(next, text.end(), needs_escape);
        out_.append(next, special - next);
        next = special;
        if (next != text.end()) {
            out_ += escape(*next++);
        }
    }
    out_ += '"';
}

void Writer::decimal(std::string digits)
{
    begin_value();
    out_ += digits;
    // Marks the number as real: 1 becomes 1.0, while 1e+30 stays as it is.
    if (digits.find_first_of(".e") == std::string::npos) {
        out_ += ".0";
    }
}

void Writer::sorted_object(std::span<const Member> members)
{
    std::map<std::string_view, const Value*> sorted;
    for (const auto& member : members) {
        // Assignment lets a later repeat replace an earlier one.
        sorted[member.key] = &member.value;
    }
    begin_object();
    for (const auto& [name, member] : sorted) {
        key(name);
        value(*member);
    }
    end_object();
}

} // namespace q7::json
