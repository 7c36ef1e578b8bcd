/*
 * Searches and rewrites text with RE2. `search`, `match` and `find_all` all end in `run`, and the
 * callback form of `replace_all` builds on `find_all`. The groups of a `Match` point into the text
 * that was searched, so that text must outlive it. `RegexSet` tests many patterns in one pass and
 * tells only which of them occur.
 */
#include "q7-base/regex.hpp"

#include "q7-base/panic.hpp"

#include <re2/re2.h>
#include <re2/set.h>

namespace q7 {

struct Regex::Compiled : RE2 {
    // `Quiet` keeps RE2 from logging a bad pattern; callers learn of it from `ok()` and `error()`.
    explicit Compiled(std::string_view pattern) : RE2(pattern, RE2::Quiet) {}
    Compiled(std::string_view pattern, const RE2::Options& options) : RE2(pattern, options) {}
};

// A group that took no part in the match and a number out of range both give an empty view.
std::string_view Regex::Match::operator[](std::size_t group) const
{
    return group < groups_.size() ? groups_[group] : std::string_view();
}

std::string_view Regex::Match::named(std::string_view name) const
{
    const auto& names = regex_->NamedCapturingGroups();
    const auto found = names.find(std::string(name));
    return found == names.end() ? std::string_view() : (*this)[found->second];
}

// A bad pattern throws here, whereas `compile` returns it as a `parse` error.
Regex::Regex(std::string_view pattern) : compiled_(std::make_shared<Compiled>(pattern))
{
    if (!compiled_->ok()) {
        throw Bug(compiled_->error());
    }
}

Result<Regex> Regex::compile(std::string_view pattern)
{
    Regex regex;
    regex.compiled_ = std::make_shared<Compiled>(pattern);
    if (!regex.compiled_->ok()) {
        return ErrorInfo(ErrorCode::parse, regex.compiled_->error());
    }
    return regex;
}

// `program_bytes` bounds the compiled program: 1000 sets a budget of 1500, of which two thirds are
// 1000. A pattern that outgrows it fails like a malformed one.
Result<Regex> Regex::compile(std::string_view pattern, std::int64_t program_bytes)
{
    RE2::Options options(RE2::Quiet);
    // RE2 gives two thirds of its budget to the program and the rest to the DFA's cache.
    options.set_max_mem(program_bytes / 2 * 3);
    Regex regex;
    regex.compiled_ = std::make_shared<Compiled>(pattern, options);
    if (!regex.compiled_->ok()) {
        return ErrorInfo(ErrorCode::parse, regex.compiled_->error());
    }
    return regex;
}

std::int64_t Regex::program_size() const
{
    return compiled_->ProgramSize();
}

bool Regex::found_in(std::string_view text) const
{
    return RE2::PartialMatch(text, *compiled_);
}

std::optional<Regex::Match> Regex::search(std::string_view text, std::size_t from) const
{
    // RE2 gets the whole text and an offset, not a cut piece, so `^` and `\b` still see what
    // stands before `from`.
    return run(text, from, Extent::anywhere);
}

std::optional<Regex::Match> Regex::match(std::string_view text) const
{
    return run(text, 0, Extent::whole);
}

std::vector<Regex::Match> Regex::find_all(std::string_view text) const
{
    std::vector<Match> matches;
    std::size_t from = 0;
    while (auto match = search(text, from)) {
        const auto whole = (*match)[0];
        // An empty match must step one byte on, or the same one would be found forever. `a*` in
        // "baa" gives "" at 0, "aa" at 1 and "" at 3; the next start, 4, lies past the end and
        // finds nothing.
        from = static_cast<std::size_t>(whole.end() - text.begin()) + (whole.empty() ? 1 : 0);
        matches.push_back(std::move(*match));
    }
    return matches;
}

std::string Regex::replace_all(std::string_view text, std::string_view rewrite) const
{
    std::string out(text);
    // `\1` in `rewrite` stands for the first group and `\0` for the whole match; the callback's
    // text below is inserted as it is.
    RE2::GlobalReplace(&out, *compiled_, rewrite);
    return out;
}

std::string Regex::replace_all(std::string_view text, const std::function<std::string(const Match&)>& replacement) const
{
    std::string out;
    const auto* copied = text.begin();
    for (const auto& match : find_all(text)) {
        out.append(copied, match[0].begin());
        out += replacement(match);
        copied = match[0].end();
    }
    return out.append(copied, text.end());
}

std::vector<std::string> Regex::group_names() const
{
    std::vector<std::string> names;
    // The names come in the order of their groups. Unnamed groups are left out, so a position in
    // this list is not a group number.
    for (const auto& [index, name] : compiled_->CapturingGroupNames()) {
        names.push_back(name);
    }
    return names;
}

std::string Regex::escape(std::string_view literal)
{
    return RE2::QuoteMeta(literal);
}

std::optional<Regex::Match> Regex::run(std::string_view text, std::size_t from, Extent extent) const
{
    // One more than the pattern's groups, because group 0 is the whole match.
    std::vector<re2::StringPiece> groups(compiled_->NumberOfCapturingGroups() + 1);
    const auto anchor = extent == Extent::whole ? RE2::ANCHOR_BOTH : RE2::UNANCHORED;
    if (!compiled_->Match(text, from, text.size(), anchor, groups.data(), static_cast<int>(groups.size()))) {
        return std::nullopt;
    }
    Match match;
    // Sharing the compiled pattern lets `named` work even after the `Regex` is gone.
    match.regex_ = compiled_;
    for (const auto& group : groups) {
        match.groups_.emplace_back(group.data(), group.size());
    }
    return match;
}

struct RegexSet::Compiled : RE2::Set {
    Compiled() : RE2::Set(RE2::Options(RE2::Quiet), RE2::UNANCHORED) {}
};

RegexSet::RegexSet(const std::vector<std::string_view>& patterns)
    : compiled_(std::make_unique<Compiled>()), size_(patterns.size())
{
    for (const auto pattern : patterns) {
        std::string error;
        // RE2 numbers the patterns from 0 as they are added, which `found_in` relies on for its
        // flags. They must all be added before `Compile`, and `Match` needs the compiled set.
        if (compiled_->Add(pattern, &error) < 0) {
            throw Bug(error);
        }
    }
    if (!compiled_->Compile()) {
        throw Bug("the set does not compile");
    }
}

RegexSet::~RegexSet() = default;

std::vector<bool> RegexSet::found_in(std::string_view text) const
{
    std::vector<int> found;
    RE2::Set::ErrorInfo error{};
    if (!compiled_->Match(text, &found, &error)) {
        // No match and a failed search both return false. After a failure, such as running out of
        // memory, every flag is true, so a set flag then means only that the pattern may occur.
        return std::vector<bool>(size_, error.kind != RE2::Set::kNoError);
    }
    std::vector<bool> flags(size_, false);
    for (const int index : found) {
        flags[static_cast<std::size_t>(index)] = true;
    }
    return flags;
}

} // namespace q7
