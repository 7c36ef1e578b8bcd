#pragma once

#include "q7-base/error.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace q7 {

/// A regular expression in RE2's syntax, matched in linear time. Cheap to copy, and safe to share between threads.
class Regex {
    struct Compiled;

public:
    /// Views into the text that was searched.
    class Match {
    public:
        /// Group 0 is the whole match. A group that took no part, or does not exist, is empty.
        std::string_view operator[](std::size_t group) const;
        /// A group written `(?P<name>...)`.
        std::string_view named(std::string_view name) const;
        bool took_part(std::size_t group) const { return (*this)[group].data() != nullptr; }
        std::size_t size() const { return groups_.size(); }

    private:
        friend class Regex;
        std::shared_ptr<const Compiled> regex_;
        std::vector<std::string_view> groups_;
    };

    /// For a pattern in our own source, where a mistake is a bug.
    explicit Regex(std::string_view pattern);
    /// For a pattern from outside; fails with code `parse`.
    static Result<Regex> compile(std::string_view pattern);
    /// The same, refused when its compiled program would take more than `program_bytes`.
    static Result<Regex> compile(std::string_view pattern, std::int64_t program_bytes);

    bool found_in(std::string_view text) const;
    /// The first match at or after the offset `from`.
    std::optional<Match> search(std::string_view text, std::size_t from = 0) const;
    /// A match of the whole text.
    std::optional<Match> match(std::string_view text) const;
    std::vector<Match> find_all(std::string_view text) const;

    /// `rewrite` refers to groups as `\1`.
    std::string replace_all(std::string_view text, std::string_view rewrite) const;
    std::string replace_all(std::string_view text, const std::function<std::string(const Match&)>& replacement) const;

    std::vector<std::string> group_names() const;

    /// The instructions of its compiled program, about 8 bytes each: what it costs to hold.
    std::int64_t program_size() const;

    /// A pattern that matches `literal` and nothing else.
    static std::string escape(std::string_view literal);

private:
    enum class Extent { anywhere, whole };

    Regex() = default;
    std::optional<Match> run(std::string_view text, std::size_t from, Extent extent) const;

    std::shared_ptr<const Compiled> compiled_;
};

/// Several expressions, searched for in one pass: which of them occur in a text.
class RegexSet {
public:
    /// For patterns in our own source, where a mistake is a bug.
    explicit RegexSet(const std::vector<std::string_view>& patterns);
    ~RegexSet();
    RegexSet(const RegexSet&) = delete;
    RegexSet& operator=(const RegexSet&) = delete;

    /// One flag for each pattern, in their order. When the set is too large to search at once, every flag is set.
    std::vector<bool> found_in(std::string_view text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::size_t size_ = 0;
};

} // namespace q7
