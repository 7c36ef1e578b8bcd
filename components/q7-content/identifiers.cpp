/*
 * Checks and normalizes ids that arrive as free text before other code puts them into requests,
 * paths or comparisons. The checks bound length as well as characters where a form has a limit,
 * and report by a bool or, for catalog ids, by a refusal that carries the id. The normalizing
 * functions bring spellings to one form, so that equal ids compare equal. Nothing here keeps state
 * or depends on call order.
 */
#include "q7-content/identifiers.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-content/lists.hpp"
#include "q7-net/url.hpp"

namespace q7::content {
namespace {

constexpr std::size_t max_source_bytes = 40;
constexpr std::size_t max_rest_bytes = 200;
constexpr std::size_t md5_digits = 32;
constexpr std::size_t max_mod_id_bytes = 64;
constexpr std::size_t max_mod_ids = 100;
constexpr std::size_t max_namespaced_id_bytes = 120;

bool has_upper_case(std::string_view id)
{
    return std::ranges::any_of(id, text::is_upper);
}

bool is_hub_source(std::string_view source)
{
    return !source.empty() && source.size() <= max_source_bytes && !text::has_char_outside(source, "-") &&
           !has_upper_case(source);
}

// Slashes may separate parts, but "..", "//" and a slash at either end are refused, so the rest
// stays a plain relative path: "mods/foo" passes, "/foo" and "a/../b" don't.
bool is_hub_rest(std::string_view rest)
{
    return !rest.empty() && rest.size() <= max_rest_bytes && !text::has_char_outside(rest, "-_./") &&
           !rest.contains("..") && !rest.contains("//") && !rest.starts_with('/') && !rest.ends_with('/');
}

} // namespace

Result<void> check_hub_id(std::string_view id)
{
    // A second ":" is refused as well, since neither half may hold one.
    const auto halves = text::split_once(id, ":");
    if (!halves || !is_hub_source(halves->first) || !is_hub_rest(halves->second)) {
        return ErrorInfo::refusal("badHubId", "bad Korvane id").with_detail("id", id);
    }
    return {};
}

std::string encode_hub_id(std::string_view id)
{
    // Encoding everything first and then restoring two characters is unambiguous: a literal "%" in
    // the id has become "%25" by then.
    return text::replace_all(text::replace_all(net::percent_encode(id), "%2F", "/"), "%3A", ":");
}

bool is_hub_file_id(std::string_view id)
{
    return is_hex(id, md5_digits);
}

std::optional<std::uint32_t> parse_cf_id(const std::optional<std::string>& id)
{
    // One leading "+" is dropped, so "+123" and "123" both give 123.
    return id ? text::to_number<std::uint32_t>(text::strip_prefix(*id, "+").value_or(*id)) : std::nullopt;
}

std::string normalize_slug(std::string_view slug)
{
    return text::replace_all(text::to_lower(text::trim(slug)), "_", "-");
}

std::vector<std::string> sorted_unique_100(const std::vector<std::string>& ids)
{
    // Sorting comes before the cut, so the same set of ids gives the same hundred whatever order
    // it came in.
    auto kept = sorted_unique_mod_ids(ids);
    keep_first(kept, max_mod_ids);
    return kept;
}

std::vector<std::string> sorted_unique_mod_ids(const std::vector<std::string>& ids)
{
    std::vector<std::string> kept;
    for (const auto& given : ids) {
        const auto id = text::trim(given);
        // Ids that are too long or malformed are dropped, not shortened or repaired, and the
        // others still count.
        if (!id.empty() && id.size() <= max_mod_id_bytes && !has_bad_modid_char(id)) {
            kept.push_back(text::to_lower(id));
        }
    }
    // Must follow the lower-casing: "Sodium" and " sodium " become one entry.
    sort_unique(kept);
    return kept;
}

bool is_namespaced_id(std::string_view id)
{
    return id.size() <= max_namespaced_id_bytes && id.contains(':') && !text::has_char_outside(id, "_:./-#") &&
           !has_upper_case(id);
}

bool has_bad_id_char(std::string_view share_id)
{
    return text::has_char_outside(share_id, ".-_+");
}

bool has_bad_name_char(std::string_view share_name)
{
    return text::has_char_outside(share_name, ".-_+ ");
}

bool has_bad_tool_id_char(std::string_view tool_id)
{
    return text::has_char_outside(tool_id, "-_.:");
}

bool has_bad_modid_char(std::string_view mod_id)
{
    return text::has_char_outside(mod_id, "_-.");
}

ErrorInfo bad_manifest_error(std::string_view detail)
{
    return ErrorInfo(ErrorCode::parse, "this share code has data the launcher can't use")
        .with_detail("reason", "badManifest")
        .with_detail("detail", detail);
}

} // namespace q7::content
