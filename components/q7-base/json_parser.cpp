/*
 * Turns JSON text into a Value tree from the SAX events of nlohmann::json, and finds where a given
 * value ends by parsing the text again. Each value passes through next_slot, which counts it and
 * picks its place: the root, a new array item, or the member that key() has just added. open_
 * holds the chain of containers being filled. The count also gives each value its index, which
 * position_of matches with the one from index_in_text_order.
 */
#include "q7-base/json.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <ranges>

namespace q7::json {
namespace {

/// " at line 2 column 7", as a reader's error ends.
std::string position_text(std::string_view text, std::size_t offset)
{
    const auto read = text.substr(0, offset);
    const auto line = std::ranges::count(read, '\n') + 1;
    const auto column = read.size() - (read.rfind('\n') + 1);
    return fmt::format(" at line {} column {}", line, column);
}

/// Walks the text as the parser asks, and counts how far it has read.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(std::string_view::const_iterator at, std::size_t* read) : at_(at), read_(read) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++()
    {
        ++at_;
        ++*read_;
        return *this;
    }
    CountingIterator operator++(int)
    {
        auto before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    std::string_view::const_iterator at_;
    // Copies share this counter, so it keeps counting when the parser works on its own copy of the
    // iterator.
    std::size_t* read_;
};

/// The place of `node` among the values of `tree`, in the order of the text.
std::optional<std::size_t> index_in_text_order(const Value& tree, const Value* node)
{
    // A stack of values still to visit, which avoids recursion. A container takes its index before
    // its children, just as TreeBuilder counts it on opening: in [1,[2],3] the indices are 0 for
    // the whole, then 1 for 1, 2 for [2], 3 for 2 and 4 for 3.
    std::vector<const Value*> ahead{&tree};
    for (std::size_t index = 0; !ahead.empty(); ++index) {
        const auto* value = ahead.back();
        ahead.pop_back();
        if (value == node) {
            return index;
        }
        if (value->is_array()) {
            // Pushed backwards, so that the first child is on top and is visited next.
            for (const auto& item : value->items() | std::views::reverse) {
                ahead.push_back(&item);
            }
        } else if (value->is_object()) {
            for (const auto& member : value->members() | std::views::reverse) {
                ahead.push_back(&member.value);
            }
        }
    }
    return std::nullopt;
}

} // namespace

/// Builds our tree from the parser's events. The library's own tree would drop repeated keys.
class TreeBuilder {
public:
    TreeBuilder() = default;
    /// Also notes where each value ends, in the order of the text, by how far `read` has come.
    TreeBuilder(std::vector<std::size_t>& ends, const std::size_t& read) : ends_(&ends), read_(&read) {}

    bool null() { return add(nullptr); }
    bool boolean(bool flag) { return add(flag); }
    // Value's constructor chooses the alternative by sign, so a -0 that arrives here is stored as
    // unsigned 0.
    bool number_integer(std::int64_t number) { return add(number); }
    bool number_unsigned(std::uint64_t number) { return add(number); }
    bool number_float(double number, const std::string& /*as_written*/) { return add(number); }
    bool string(const std::string& text) { return add(text); }
    static bool binary(const nlohmann::json::binary_t& /*bytes*/) { return false; }

    bool start_array(std::size_t /*size*/) { return open(Array()); }
    bool start_object(std::size_t /*size*/) { return open(Object()); }
    bool end_array() { return close(); }
    bool end_object() { return close(); }

    bool key(const std::string& key)
    {
        // The member starts as null and next_slot hands out its value for the event that follows.
        // A repeated key simply adds another member.
        std::get<Object>(open_.back()->data_).push_back({key, {}});
        return true;
    }

    bool parse_error(std::size_t offset, const std::string& /*token*/, const nlohmann::json::exception& error)
    {
        // "<where> - invalid literal; last read: '<input>'": the input is left out, for it may be long or secret.
        std::string_view what = error.what();
        const auto dash = what.find(" - ");
        // A message without the dash is taken for the library's range error, which has no such
        // separator.
        what = dash == std::string_view::npos ? "number out of range" : what.substr(dash + 3);
        // Once the root is complete, whatever else the parser trips over is surplus text. Empty
        // input is not complete, because started_ is still false, and keeps the parser's own
        // wording.
        problem_ = complete() ? "trailing characters" : what.substr(0, what.find("; last read"));
        offset_ = offset;
        return false;
    }

    Result<Value> build(std::string_view text) &&
    {
        if (nlohmann::json::sax_parse(text, this)) {
            // The parser takes a NUL for the end of its input.
            offset_ = text.find('\0');
            if (offset_ == std::string_view::npos) {
                return std::move(root_);
            }
            problem_ = "trailing characters";
        }
        return ErrorInfo(ErrorCode::parse, problem_ + position_text(text, offset_));
    }

private:
    // open_ is also empty before the first value, hence the need for started_.
    bool complete() const { return started_ && open_.empty(); }

    Value& next_slot()
    {
        started_ = true;
        ++values_;
        if (open_.empty()) {
            return root_;
        }
        auto& parent = open_.back()->data_;
        auto* array = std::get_if<Array>(&parent);
        return array ? array->emplace_back() : std::get<Object>(parent).back().value;
    }

    bool within_budget()
    {
        // Checked before next_slot counts the new value: the 1,000,000th still passes, the next
        // one is refused.
        if (values_ == max_values) {
            problem_ = "too many values";
            return false;
        }
        return true;
    }

    bool add(Value value)
    {
        if (!within_budget()) {
            return false;
        }
        next_slot() = std::move(value);
        note_end(values_ - 1);
        return true;
    }

    void note_end(std::size_t index)
    {
        if (ends_ != nullptr) {
            // Inner values end before their container, so entries are not filled in order. In [7]
            // the 7 has index 1 and grows the list to two; index 0 is filled when the array
            // closes. Without max, that later note would cut the list down to one.
            ends_->resize(std::max(ends_->size(), index + 1));
            (*ends_)[index] = *read_;
        }
    }

    bool open(Value container)
    {
        // The root container counts as the first level, so 128 may be open at once and the 129th
        // is refused.
        if (open_.size() == max_depth) {
            problem_ = "recursion limit exceeded";
            return false;
        }
        if (!within_budget()) {
            return false;
        }
        open_.push_back(&(next_slot() = std::move(container)));
        // Remembered because values_ has moved on by the time the container closes and its end can
        // be noted.
        open_indices_.push_back(values_ - 1);
        return true;
    }

    bool close()
    {
        open_.pop_back();
        note_end(open_indices_.back());
        open_indices_.pop_back();
        return true;
    }

    Value root_;
    std::vector<Value*> open_; ///< Stable: a container grows only while it is the innermost.
    bool started_ = false;
    std::string problem_;
    std::size_t offset_ = 0;
    std::size_t values_ = 0;
    std::vector<std::size_t> open_indices_;
    std::vector<std::size_t>* ends_ = nullptr;
    const std::size_t* read_ = nullptr;
};

Result<Value> parse_tree(std::string_view text)
{
    return TreeBuilder().build(text);
}

std::string position_of(std::string_view text, const Value& tree, const Value* node)
{
    const auto index = index_in_text_order(tree, node);
    if (!index) {
        return {};
    }
    std::vector<std::size_t> ends;
    std::size_t read = 0;
    TreeBuilder builder(ends, read);
    nlohmann::json::sax_parse(CountingIterator(text.begin(), &read), CountingIterator(text.end(), &read), &builder);
    // A parse that stops early leaves fewer ends than the tree has values, so the index is checked
    // first.
    return *index < ends.size() ? position_text(text, ends[*index]) : std::string();
}

} // namespace q7::json
