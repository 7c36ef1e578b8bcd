/*
 * Turns a `q7mc:` link into an action or a share code, or into the first reason to refuse it.
 * `parse_deep_link` checks length, characters and scheme before it splits anything, then picks the
 * kind of link by the number of path segments. The parsers below it work on views into the
 * caller's text and copy into strings only when a link is accepted. Nothing is decoded or
 * repaired: a link either fits the grammar as it stands or is refused.
 */
#include "app/links/deep_link.hpp"

#include "q7-base/text.hpp"

#include <algorithm>

namespace q7::app {
namespace {

using enum LinkRefusal;
using Parsed = std::expected<DeepLink, LinkRefusal>;
using OptionalText = std::optional<std::string_view>;

constexpr std::string_view scheme_prefix = "q7mc://";
constexpr std::size_t max_link_bytes = 512;
constexpr std::size_t max_source_length = 40;
constexpr std::size_t max_slug_length = 160;
constexpr std::size_t max_slug_parts = 4;
constexpr std::size_t max_seed_digits = 20;
constexpr std::size_t max_version_length = 64;
constexpr std::size_t min_code_length = 4;
constexpr std::size_t max_code_length = 32;

bool has_bad_chars(std::string_view url)
{
    // Leaves only visible ASCII. Without `%` there can be no escapes, so the later checks see the
    // text exactly as it will be used.
    const auto is_bad = [](char c) { return c < '!' || c > '~' || std::string_view("%\\#@").contains(c); };
    return std::ranges::any_of(url, is_bad) || url.contains("..");
}

/// Lower-case letters, digits and `punctuation`, beginning with a letter or a digit.
bool is_word(std::string_view word, std::string_view punctuation)
{
    return !word.empty() && text::is_alnum(word.front()) && !text::has_char_outside(word, punctuation) &&
           std::ranges::none_of(word, text::is_upper);
}

bool is_link_source(std::string_view source)
{
    return source.size() <= max_source_length && is_word(source, "-") && !source.ends_with('-');
}

bool is_link_slug(std::string_view slug)
{
    // A leading `-` is allowed for a negative seed alone, such as `-123`; other slugs must begin
    // with a letter or a digit.
    if (const auto negative_seed = text::strip_prefix(slug, "-")) {
        return negative_seed->size() <= max_seed_digits && text::is_digits(*negative_seed);
    }
    const auto parts = text::split(slug, "/");
    // `a/b/c/d` passes and a fifth part does not. An empty part is refused because `is_word` wants
    // at least one character.
    return slug.size() <= max_slug_length && parts.size() <= max_slug_parts &&
           std::ranges::all_of(parts, [](std::string_view part) { return is_word(part, "_-"); });
}

// Unlike a source or a slug, a version may contain capitals, as in `1.0-Beta`.
bool is_link_version(std::string_view version)
{
    return !version.empty() && version.size() <= max_version_length && !text::has_char_outside(version, "._+-") &&
           !version.starts_with('.');
}

struct Query {
    OptionalText id;
    OptionalText ver;
};

std::expected<Query, LinkRefusal> parse_query(std::string_view pieces)
{
    Query query;
    for (const auto piece : text::split(pieces, "&")) {
        const auto pair = text::split_once(piece, "=");
        if (!pair) {
            return std::unexpected(bad_query);
        }
        const auto& [key, value] = *pair;
        if (key != "id" && key != "ver") {
            return std::unexpected(unknown_param);
        }
        // Stores the value and hands back the one before it. An empty value counts as given, so
        // `id=&id=a:b` is a duplicate too.
        if (std::exchange(key == "id" ? query.id : query.ver, value)) {
            return std::unexpected(duplicate_param);
        }
    }
    return query;
}

Parsed parse_action_link(std::string_view name, OptionalText query_text)
{
    const auto action = enum_from<LinkAction>(name);
    if (!action) {
        return std::unexpected(unknown_action);
    }
    // A link without a query gets an empty one, and so ends as `missing_id`.
    const Query query = query_text ? TRY(parse_query(*query_text)) : Query();
    if (!query.id) {
        return std::unexpected(missing_id);
    }
    // Split at the first colon: `ab:cd/e` gives `ab` and `cd/e`. A second colon would land in the
    // slug, which does not allow it.
    const auto id = text::split_once(*query.id, ":");
    if (!id || !is_link_source(id->first) || !is_link_slug(id->second)) {
        return std::unexpected(bad_id);
    }
    if (query.ver && !is_link_version(*query.ver)) {
        return std::unexpected(bad_version);
    }
    return ActionLink{*action, std::string(id->first), std::string(id->second), std::optional<std::string>(query.ver)};
}

Parsed parse_code_link(std::string_view code, OptionalText query)
{
    // A bare `?` at the end already counts as a query.
    if (query) {
        return std::unexpected(unexpected_query);
    }
    if (code.size() < min_code_length || code.size() > max_code_length || text::has_char_outside(code, "")) {
        return std::unexpected(bad_code);
    }
    return CodeLink{std::string(code)};
}

} // namespace

// Looks at no more than the scheme, so that a malformed link such as `q7mc:x` still reaches the
// parser and gets a reason.
bool is_link_candidate(std::string_view argument)
{
    return text::starts_with_ignore_case(argument, "q7mc:");
}

Parsed parse_deep_link(std::string_view url)
{
    if (url.size() > max_link_bytes) {
        return std::unexpected(too_long);
    }
    if (has_bad_chars(url)) {
        return std::unexpected(bad_chars);
    }
    // The prefix with nothing after it is refused as well. Case is ignored, so the prefix is cut
    // off by its length below.
    if (url.size() <= scheme_prefix.size() || !text::starts_with_ignore_case(url, scheme_prefix)) {
        return std::unexpected(bad_scheme);
    }
    const auto rest = url.substr(scheme_prefix.size());
    const auto halves = text::split_once(rest, "?");
    const auto query = halves ? OptionalText(halves->second) : std::nullopt;
    const auto segments = text::split(halves ? halves->first : rest, "/");
    // Looks at the query too: `id=a:b//c` is reported as a bad path, not as a bad id.
    if (rest.contains("//") || segments.front() != "v1") {
        return std::unexpected(bad_path);
    }
    // `v1/skin.apply` has two segments and names an action; `v1/i/abcd` has three and carries a
    // code.
    if (segments.size() == 2) {
        return parse_action_link(segments[1], query);
    }
    if (segments.size() == 3 && segments[1] == "i") {
        return parse_code_link(segments[2], query);
    }
    return std::unexpected(bad_path);
}

} // namespace q7::app
