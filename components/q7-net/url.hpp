#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q7::net {

/// An absolute URL of any scheme, read by the parser that also sends requests: the host that a check sees here is the
/// host that a request reaches.
struct Url {
    std::string scheme;                ///< Lower case.
    bool has_credentials = false;      ///< A user name or password stands before the host.
    std::string host;                  ///< Lower case; an IPv6 address keeps its brackets.
    std::optional<std::uint16_t> port; ///< None when not given, or the usual one of http or https.
    std::string path;                  ///< Begins with "/"; still encoded; "." and ".." are resolved.
    std::optional<std::string> query;  ///< Without the "?"; still encoded.
    std::optional<std::string> fragment;

    /// "https://example.org:8443"
    std::string origin() const;
    /// The whole URL, without credentials.
    std::string to_string() const;
    /// Whether the host is `domain` or lies below it, at any depth.
    bool is_within(std::string_view domain) const;
    bool is_web() const { return scheme == "http" || scheme == "https"; }
};

/// None for a relative URL, or one with control characters. Blanks and bytes outside ASCII are encoded.
std::optional<Url> parse_url(std::string_view text);

/// `reference`, which may be relative, as seen from `base`.
std::optional<Url> resolve_url(std::string_view base, std::string_view reference);

/// Whether `text` holds only letters, digits and "-._~", and so needs no encoding.
bool is_unreserved_text(std::string_view text);

/// Every other byte becomes "%" and two upper-case digits. For a path segment or a query value.
std::string percent_encode(std::string_view text);

/// A "%" without two hexadecimal digits stays. The result is bytes, and need not be UTF-8.
std::string percent_decode(std::string_view text);
/// The same, with U+FFFD for what is not UTF-8.
std::string percent_decode_lossy(std::string_view text);
/// The same, with a blank for each "+".
std::string decode_query_value(std::string_view text);

/// The names and values of a query, decoded and in order. A piece without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query);

/// Builds a query in the order of the calls, encoding the values.
///
///     Query().add("q", "a b").add("page", 2).after("/search")    // "/search?q=a%20b&page=2"
class Query {
public:
    Query& add(std::string_view name, std::string_view value);
    Query& add(std::string_view name, std::integral auto value) { return add(name, std::to_string(value)); }
    /// Adds nothing for an absent or empty value.
    Query& add_nonempty(std::string_view name, const std::optional<std::string_view>& value);
    /// The values are encoded one by one and joined by ",". Adds nothing for an empty list.
    Query& add_list(std::string_view name, const std::vector<std::string>& values);

    const std::string& str() const { return text_; }
    /// `path`, then "?" and the query unless that is empty.
    std::string after(std::string_view path) const;

private:
    Query& append(std::string_view name, std::string_view encoded);

    std::string text_;
};

} // namespace q7::net
