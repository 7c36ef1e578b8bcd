/*
 * Reads the descriptions that mods carry inside their jars and brings them into forms that are
 * easy to search. Entries come out as bytes or as UTF-8 text, and TOML is converted to JSON values
 * so that callers can handle both formats alike. Missing or unreadable data gives no value instead
 * of an error.
 */
#include "q7-content/mods/jar.hpp"

#include "q7-base/text.hpp"

#include <toml++/toml.h>

namespace q7::content {
namespace {

json::Value to_json(const toml::node& node, std::size_t depth)
{
    // The root has depth 0. Whatever lies at the limit becomes null, which bounds the recursion
    // for deeply nested input.
    if (depth == json::max_depth) {
        return nullptr;
    }
    if (const auto* table = node.as_table()) {
        json::Object members;
        for (const auto& [key, value] : *table) {
            members.push_back({std::string(key.str()), to_json(value, depth + 1)});
        }
        return members;
    }
    if (const auto* array = node.as_array()) {
        json::Array items;
        for (const auto& item : *array) {
            items.push_back(to_json(item, depth + 1));
        }
        return items;
    }
    return node.visit([]<class Node>(const Node& scalar) -> json::Value {
        // JSON has no dates or times, so those TOML values become null.
        if constexpr (toml::is_string<Node> || toml::is_number<Node> || toml::is_boolean<Node>) {
            return scalar.get();
        } else {
            return nullptr;
        }
    });
}

} // namespace

std::optional<std::string> read_jar_bytes(archive::ZipReader& jar, std::string_view entry, std::uint64_t limit)
{
    // A failed read and an absent entry give the same result, so callers can't tell them apart.
    return jar.read_if_exists(entry, limit).value_or(std::nullopt);
}

std::optional<std::string> read_jar_text(archive::ZipReader& jar, std::string_view entry, std::uint64_t limit)
{
    const auto bytes = read_jar_bytes(jar, entry, limit);
    return bytes ? std::optional(text::to_valid_utf8(text::without_bom(*bytes))) : std::nullopt;
}

std::optional<json::Value> parse_toml(std::string_view text)
{
    // The TOML parser reports bad syntax by throwing; the exception stops here.
    try {
        return to_json(toml::parse(text), 0);
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

std::span<const json::Value> mcmod_entries(const json::Value& document)
{
    // The list is either the document itself or its "modList" member. The span owns nothing, so
    // `document` has to outlive it.
    return (document.is_array() ? document : document["modList"]).items();
}

std::optional<std::string> manifest_implementation_version(archive::ZipReader& jar)
{
    const auto manifest = read_jar_text(jar, "META-INF/MANIFEST.MF").value_or("");
    for (const auto line : text::lines(manifest)) {
        if (const auto rest = text::strip_prefix(line, "Implementation-Version:")) {
            const auto version = text::trim(*rest);
            // The first matching line decides, even when its value is blank.
            // "Implementation-Version: 1.2.3" gives "1.2.3".
            return version.empty() ? std::nullopt : std::optional(std::string(version));
        }
    }
    return std::nullopt;
}

} // namespace q7::content
