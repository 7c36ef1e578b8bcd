/*
 * Parses, prints and checks the pieces of a shared instance, and fetches one by its code.
 * `fetch_share` takes a bare code, which `parse_share_code` can get from pasted text, and returns
 * a manifest only after `check_share_manifest` has passed it. That check goes part by part and
 * stops at the first refusal, with `check_item` for the content list. The server part is checked
 * by printing it and parsing it again, so `server_address_text` and `parse_server_address` must
 * stay each other's inverse.
 */
#include "q7-content/hub/share.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-content/kinds.hpp"
#include "q7-model/rel_path.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>

namespace q7::content {
namespace {

// Upper and lower case are different characters of a code, so a code must never be case-folded.
constexpr std::string_view share_alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr std::size_t share_code_length = 8;
constexpr std::uint16_t game_port = 25565;
constexpr std::size_t max_server_name_chars = 80;
// The limits that DNS sets for a whole name and for one label between dots.
constexpr std::size_t max_host_bytes = 253;
constexpr std::size_t max_label_bytes = 63;
constexpr std::size_t max_id_bytes = 128;
constexpr std::size_t max_version_bytes = 64;
constexpr std::size_t max_item_name_chars = 200;
// Two hex digits for each byte: SHA-1 has 20 bytes, SHA-512 has 64 and MD5 has 16.
constexpr std::size_t sha1_digits = 40;
constexpr std::size_t sha512_digits = 128;
constexpr std::size_t md5_digits = 32;

bool is_host_label(std::string_view label)
{
    // An empty label is refused, so a host with two dots in a row fails as a whole.
    return !label.empty() && label.size() <= max_label_bytes && !label.starts_with('-') && !label.ends_with('-') &&
           !text::has_char_outside(label, "-_");
}

bool is_hex(const std::optional<std::string>& digest, std::size_t digits)
{
    // A missing digest passes, since hashes are optional. The call needs its `q7::`: this function
    // hides the other one, and a plain `is_hex` would convert the string to an optional and call
    // itself without end.
    return !digest || q7::is_hex(*digest, digits);
}

/// A game or loader version names a folder of the data folder.
bool is_safe_version(std::string_view version)
{
    // The slash is checked apart from the path, because "a/b" can be a proper relative path and
    // still name two folders instead of one.
    return !version.empty() && version.size() <= max_version_bytes && !has_bad_name_char(version) &&
           normalize_rel_path(version).has_value() && !version.contains('/');
}

bool is_safe_id(const ShareItem& item)
{
    if (!item.id) {
        return true;
    }
    if (item.source == "hubkvn") {
        // The catalog's own ids have their own form; ids of any other source must only fit the
        // general length and character rules.
        return check_hub_id(*item.id).has_value();
    }
    return !item.id->empty() && item.id->size() <= max_id_bytes && !has_bad_id_char(*item.id);
}

Result<void> check_item(const ShareItem& item, std::size_t index)
{
    const auto refuse = [index](std::string_view what) {
        // The index counts from 0, so "hash of item 3" is about the fourth item.
        return bad_manifest_error(fmt::format("{} {}", what, index));
    };
    if (!is_safe_id(item)) {
        return refuse("id of item");
    }
    if (item.version &&
        (item.version->empty() || item.version->size() > max_id_bytes || has_bad_id_char(*item.version))) {
        // This version identifies a project's release and doesn't name a folder, so it follows the
        // rules for ids and not `is_safe_version`.
        return refuse("version of item");
    }
    if (!is_hex(item.sha1, sha1_digits) || !is_hex(item.sha512, sha512_digits) || !is_hex(item.md5, md5_digits)) {
        return refuse("hash of item");
    }
    if (item.name && (text::char_count(*item.name) > max_item_name_chars || text::has_control_chars(*item.name))) {
        return refuse("name of item");
    }
    return {};
}

} // namespace

bool is_shared_kind(ContentKind kind)
{
    return kind == ContentKind::mod || kind == ContentKind::resource_pack || kind == ContentKind::shader ||
           kind == ContentKind::data_pack;
}

bool is_share_code(std::string_view text)
{
    return text.size() == share_code_length &&
           std::ranges::all_of(text, [](char c) { return share_alphabet.contains(c); });
}

std::optional<std::string> parse_share_code(std::string_view text)
{
    auto code = text::trim(text);
    code = text::strip_prefix(code, share_link_prefix).value_or(code);
    code = text::trim_end(code, "/");
    return is_share_code(code) ? std::optional<std::string>(code) : std::nullopt;
}

std::optional<ServerRef> parse_server_address(std::string_view address, std::string_view name)
{
    address = text::trim(address);
    auto host = address;
    std::uint16_t port = game_port;
    // Splits at the last colon. Without a colon the port stays the game's own; with one, a port
    // must follow, so "host:" is refused.
    if (const auto halves = text::rsplit_once(address, ":")) {
        host = halves->first;
        const auto digits = halves->second;
        std::uint32_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The number is read into 32 bits and then held against the 16-bit limit: 25566 passes,
        // 70000 and 0 don't.
        if (!text::is_digits(digits) || error != std::errc{} || end != digits.data() + digits.size() || number == 0 ||
            number > std::numeric_limits<std::uint16_t>::max()) {
            return std::nullopt;
        }
        port = static_cast<std::uint16_t>(number);
    }
    // Lower-cased before it is checked and stored, so the same host always gets the same spelling.
    const auto lower = text::to_lower(host);
    if (lower.empty() || lower.size() > max_host_bytes ||
        !std::ranges::all_of(text::split(lower, "."), is_host_label)) {
        return std::nullopt;
    }
    auto shown = text::printable_prefix(text::trim(name), max_server_name_chars);
    return ServerRef{
        .host = lower, .port = port, .name = shown.empty() ? std::nullopt : std::optional(std::move(shown))};
}

std::string server_address_text(const ServerRef& server)
{
    return server.port == game_port ? server.host : fmt::format("{}:{}", server.host, server.port);
}

std::optional<std::int64_t> parse_seed(std::string_view text)
{
    auto digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) {
        // A plus must go because `from_chars` doesn't accept one. Only one sign is removed, so
        // "+-5" fails the digit check.
        digits.remove_prefix(1);
    }
    if (!text::is_digits(digits)) {
        return std::nullopt;
    }
    // Parsed with its sign, so that the smallest number fits.
    const std::string signed_digits = negative ? "-" + std::string(digits) : std::string(digits);
    std::int64_t seed = 0;
    const auto* end = signed_digits.data() + signed_digits.size();
    const auto [stop, error] = std::from_chars(signed_digits.data(), end, seed);
    // Overflow is refused, not wrapped: -9223372036854775808 is accepted, while
    // 9223372036854775808 is one too many.
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return seed;
}

Result<void> check_share_manifest(const ShareManifest& manifest)
{
    // Comes first, because a later format may break the rules below, and the player should then
    // hear about the newer launcher and not about a bad manifest.
    if (manifest.v > share_manifest_version) {
        return ErrorInfo(ErrorCode::unsupported, "this share code was made by a newer launcher")
            .with_detail("reason", "newerManifest");
    }
    if (manifest.v == 0) {
        return bad_manifest_error("version");
    }
    if (!is_safe_version(manifest.mc)) {
        return bad_manifest_error("game version");
    }
    if (const auto& loader = manifest.loader) {
        if (loader->id.empty() || loader->id.size() > max_id_bytes || has_bad_id_char(loader->id) ||
            (loader->version && !is_safe_version(*loader->version))) {
            return bad_manifest_error("loader");
        }
    }
    // Checked before the loop, so that an oversized list is refused without going through its
    // items.
    if (manifest.content.size() > max_share_items) {
        return bad_manifest_error("item count");
    }
    for (std::size_t index = 0; index < manifest.content.size(); ++index) {
        TRY(check_item(manifest.content[index], index));
    }
    if (const auto& server = manifest.server) {
        // The host must come back unchanged. This refuses upper case and also a port hidden in the
        // host: "a:1" with the default port prints as "a:1" and parses as host "a".
        const auto checked = parse_server_address(server_address_text(*server), server->name.value_or(""));
        if (!checked || checked->host != server->host || server->port == 0) {
            return bad_manifest_error("server");
        }
    }
    if (manifest.name && text::has_control_chars(*manifest.name)) {
        return bad_manifest_error("name");
    }
    if (manifest.seed && manifest.seed->size() > max_id_bytes) {
        return bad_manifest_error("seed");
    }
    return {};
}

Result<ShareGot> fetch_share(const HubClient& client, std::string_view code)
{
    // Checked before the code becomes part of the path; the characters of the alphabet need no
    // encoding there.
    if (!is_share_code(code)) {
        return ErrorInfo::refusal("badCode", "that doesn't look like a share code");
    }
    const auto path = "/share/" + std::string(code);
    auto got = hub_get_json<ShareGot>(client, path);
    if (!got) {
        if (got.error().code == ErrorCode::not_found) {
            // Only this error gets a reason of its own; the others are passed on as they came.
            return std::move(got).error().with_detail("reason", "shareNotFound");
        }
        return std::unexpected(std::move(got).error());
    }
    TRY(check_share_manifest(got->manifest));
    return got;
}

} // namespace q7::content
