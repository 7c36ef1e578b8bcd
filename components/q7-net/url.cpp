/*
 * Takes URLs apart with libcurl's URL parser, and does the percent-encoding and query handling
 * around it. Text passes through `UrlParser::read`, which encodes blanks and bytes outside ASCII,
 * lets libcurl parse and then checks the host; only after it succeeds are the parts copied into a
 * `Url`. Resolving a reference is two reads on one libcurl handle, which keeps the first URL as
 * the base of the second. Queries are split before they are decoded and encoded before they are
 * joined, so that separators inside a value stay part of it.
 */
#include "q7-net/url.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"

#include <curl/curl.h>

#include <memory>

namespace q7::net {
namespace {

/// Catalogs hand out links with file names as they stand; browsers encode these bytes too.
std::string encode_blanks_and_non_ascii(std::string_view text)
{
    // A "%" is left alone, so a link that is already encoded does not become encoded twice.
    std::string encoded;
    for (const char& c : text) {
        const std::string_view byte(&c, 1);
        encoded += c == ' ' || !text::is_ascii(byte) ? percent_encode(byte) : std::string(byte);
    }
    return encoded;
}

class UrlParser {
public:
    /// A relative `text` is resolved against the URL read before.
    bool read(std::string_view text)
    {
        const auto encoded = encode_blanks_and_non_ascii(text);
        return !text.contains('\0') &&
               curl_url_set(url_.get(), CURLUPART_URL, encoded.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
               !host_is_disputed();
    }

    Url url() const
    {
        return {
            .scheme = text::to_lower(part(CURLUPART_SCHEME).value_or("")),
            .has_credentials = part(CURLUPART_USER) || part(CURLUPART_PASSWORD),
            .host = text::to_lower(part(CURLUPART_HOST).value_or("")),
            .port = text::to_number<std::uint16_t>(part(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT).value_or("")),
            .path = part(CURLUPART_PATH).value_or("/"),
            .query = part(CURLUPART_QUERY),
            .fragment = part(CURLUPART_FRAGMENT),
        };
    }

private:
    /// A browser ends the host at a backslash, so it would go to "a" for "https://a\@b", and libcurl to "b".
    bool host_is_disputed() const
    {
        return (part(CURLUPART_USER).value_or("") + part(CURLUPART_PASSWORD).value_or("")).contains('\\');
    }

    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const
    {
        // libcurl reports a part that the URL lacks as an error, which becomes none. A found text
        // is allocated by libcurl and must go back through `curl_free`; `owner` does that after
        // the result has been copied from it.
        char* found = nullptr;
        if (curl_url_get(url_.get(), which, &found, flags) != CURLUE_OK) {
            return std::nullopt;
        }
        const std::unique_ptr<char, decltype(&curl_free)> owner(found, curl_free);
        return found;
    }

    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url_{curl_url(), curl_url_cleanup};
};

} // namespace

std::string Url::origin() const
{
    return scheme + "://" + host + (port ? ":" + std::to_string(*port) : "");
}

std::string Url::to_string() const
{
    return origin() + path + (query ? "?" + *query : "") + (fragment ? "#" + *fragment : "");
}

bool Url::is_within(std::string_view domain) const
{
    // For the host "files.example.org" and the domain "example.org", `labels` is "files.". Without
    // the test for the dot, "notexample.org" would count as lying within "example.org", as it
    // leaves "not". Nothing left means that the two are equal.
    const auto labels = text::strip_suffix(host, domain);
    return labels && (labels->empty() || labels->ends_with('.'));
}

std::optional<Url> parse_url(std::string_view text)
{
    UrlParser parser;
    return parser.read(text) ? std::optional(parser.url()) : std::nullopt;
}

std::optional<Url> resolve_url(std::string_view base, std::string_view reference)
{
    UrlParser parser;
    // The base has to be read first, as the second read is resolved against what the handle then
    // holds. If the base is refused, the reference is not looked at.
    return parser.read(base) && parser.read(reference) ? std::optional(parser.url()) : std::nullopt;
}

bool is_unreserved_text(std::string_view text)
{
    return !text::has_char_outside(text, "-._~");
}

std::string percent_encode(std::string_view text)
{
    std::string encoded;
    for (const char& c : text) {
        // Encoding goes by bytes, not characters: "+" becomes "%2B", and "é", two bytes in UTF-8,
        // becomes "%C3%A9".
        const std::string_view byte(&c, 1);
        encoded += is_unreserved_text(byte) ? std::string(byte) : "%" + text::to_upper(to_hex(byte));
    }
    return encoded;
}

std::string percent_decode(std::string_view text)
{
    constexpr std::size_t escape_size = 3;
    std::string decoded;
    while (!text.empty()) {
        // An escape needs all three bytes, so "%4" at the end stays as it is. When the two digits
        // are not hexadecimal, only the "%" is taken over and reading goes on right behind it.
        // Each round removes at least one byte, so the loop ends.
        const bool escaped = text.starts_with('%') && text.size() >= escape_size;
        const auto byte = escaped ? from_hex(text.substr(1, escape_size - 1)) : std::nullopt;
        decoded += byte ? byte->front() : text.front();
        text.remove_prefix(byte ? escape_size : 1);
    }
    return decoded;
}

std::string percent_decode_lossy(std::string_view text)
{
    // The repair must follow the decoding, as the bytes of one character may come from several
    // escapes.
    return text::to_valid_utf8(percent_decode(text));
}

std::string decode_query_value(std::string_view text)
{
    // The plus signs are replaced before decoding, or the "+" that "%2B" stands for would become a
    // blank too: "a+%2B" turns into "a %2B" and then "a +".
    return percent_decode_lossy(text::replace_all(text, "+", " "));
}

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // Splitting comes before decoding, so "q=a%26b=c" is one pair, with the value "a&b=c", rather
    // than being cut at the encoded "&".
    for (const auto piece : text::split_any(query, "&")) {
        const auto [name, value] = text::split_once(piece, "=").value_or(text::Halves(piece, ""));
        pairs.emplace_back(decode_query_value(name), decode_query_value(value));
    }
    return pairs;
}

Query& Query::add(std::string_view name, std::string_view value)
{
    // Only the value is encoded; `name` goes into the query as it is, so the caller must pass one
    // that needs no encoding.
    return append(name, percent_encode(value));
}

Query& Query::add_nonempty(std::string_view name, const std::optional<std::string_view>& value)
{
    return value && !value->empty() ? add(name, *value) : *this;
}

Query& Query::add_list(std::string_view name, const std::vector<std::string>& values)
{
    std::vector<std::string> encoded;
    encoded.reserve(values.size());
    for (const auto& value : values) {
        // A comma inside a value becomes "%2C" here, which keeps it apart from the commas that
        // join the values.
        encoded.push_back(percent_encode(value));
    }
    return values.empty() ? *this : append(name, text::join(encoded, ","));
}

std::string Query::after(std::string_view path) const
{
    return std::string(path) + (text_.empty() ? "" : "?") + text_;
}

Query& Query::append(std::string_view name, std::string_view encoded)
{
    // `encoded` is taken over as it stands, so callers encode first. The "&" goes before every
    // pair but the first.
    text_.append(text_.empty() ? "" : "&").append(name).append("=").append(encoded);
    return *this;
}

} // namespace q7::net
