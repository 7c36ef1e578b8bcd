#include "q7-base/json.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace q7::json {

/// Builds our tree from the parser's events. The library's own tree would drop repeated keys.
class TreeBuilder {
public:
    bool null() { return add(nullptr); }
    bool boolean(bool flag) { return add(flag); }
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
        std::get<Object>(open_.back()->data_).push_back({key, {}});
        return true;
    }

    bool parse_error(std::size_t offset, const std::string& /*token*/, const nlohmann::json::exception& error)
    {
        // "<where> - invalid literal; last read: '<input>'": the input is left out, for it may be long or secret.
        std::string_view what = error.what();
        const auto dash = what.find(" - ");
        what = dash == std::string_view::npos ? "number out of range" : what.substr(dash + 3);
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
        const auto read = text.substr(0, offset_);
        const auto line = std::ranges::count(read, '\n') + 1;
        const auto column = read.size() - (read.rfind('\n') + 1);
        return ErrorInfo(ErrorCode::parse, fmt::format("{} at line {} column {}", problem_, line, column));
    }

private:
    bool complete() const { return started_ && open_.empty(); }

    Value& next_slot()
    {
        started_ = true;
        if (open_.empty()) {
            return root_;
        }
        auto& parent = open_.back()->data_;
        auto* array = std::get_if<Array>(&parent);
        return array ? array->emplace_back() : std::get<Object>(parent).back().value;
    }

    bool add(Value value)
    {
        next_slot() = std::move(value);
        return true;
    }

    bool open(Value container)
    {
        if (open_.size() == max_depth) {
            problem_ = "recursion limit exceeded";
            return false;
        }
        open_.push_back(&(next_slot() = std::move(container)));
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    Value root_;
    std::vector<Value*> open_; ///< Stable: a container grows only while it is the innermost.
    bool started_ = false;
    std::string problem_;
    std::size_t offset_ = 0;
};

Result<Value> parse_tree(std::string_view text)
{
    return TreeBuilder().build(text);
}

} // namespace q7::json
