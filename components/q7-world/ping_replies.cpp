/*
 * Turns the replies of Java and Bedrock servers into fields of a `PingStatus`. The Java reader
 * takes a JSON tree and flattens its nested description; the Bedrock reader checks a binary header
 * and then splits a string at its semicolons. Both pass the message of the day through
 * `clean_motd`. A reply of the wrong form is an error, while a missing or odd field merely stays
 * empty.
 */
#include "q7-world/ping_replies.hpp"

#include "q7-base/text.hpp"
#include "q7-world/big_endian.hpp"
#include "q7-world/decimal.hpp"

namespace q7::world {
namespace {

// Counts the whole data URL, prefix included. A longer icon is left out and the rest of the status
// kept.
constexpr std::size_t max_favicon_bytes = 199'999;

std::string flatten_chat_text(const json::Value& chat)
{
    // An object's own text comes before its extras, which may be strings, objects or arrays in
    // turn. {"text":"a","extra":[{"text":"b"},"c"]} gives "abc".
    if (chat.is_object()) {
        return flatten_chat_text(chat["text"]) + flatten_chat_text(chat["extra"]);
    }
    std::string flat(chat.text().value_or(""));
    for (const auto& item : chat.items()) {
        flat += flatten_chat_text(item);
    }
    return flat;
}

/// One line, without the game's formatting codes.
std::string clean_motd(std::string_view motd)
{
    std::string plain;
    while (!motd.empty()) {
        if (const char32_t c = text::pop_char(motd); c != U'§') {
            // Line breaks and other Unicode spaces become plain blanks, so that the split below
            // sees them alike.
            text::append_char(plain, text::is_unicode_space(c) ? U' ' : c);
        } else if (!motd.empty()) {
            // The character after the sign is its code and goes too. A sign at the very end has
            // none.
            text::pop_char(motd);
        }
    }
    // Runs of blanks shrink to one, and those at the ends vanish.
    return text::join(text::split_whitespace(plain), " ");
}

} // namespace

Result<void> read_java_status(std::string_view json_text, PingStatus& status)
{
    const auto reply = TRY(json::parse_tree(json_text));
    if (const auto version = reply["version"]["name"].text()) {
        status.version = clean_motd(*version);
    }
    // A number of another kind counts as missing: 5.0 is no integer and leaves the field empty.
    status.protocol = reply["version"]["protocol"].i64();
    status.online = reply["players"]["online"].i64();
    status.max = reply["players"]["max"].i64();
    // `find` tells a missing description, which leaves `motd` unset, from an empty one, which sets
    // it to "".
    if (const auto* description = reply.find("description")) {
        status.motd = clean_motd(flatten_chat_text(*description));
    }
    const auto favicon = reply["favicon"].text().value_or("");
    if (favicon.starts_with("data:image/png;base64,") && favicon.size() <= max_favicon_bytes) {
        status.favicon = favicon;
    }
    return {};
}

Result<void> read_bedrock_pong(std::string_view datagram, PingStatus& status)
{
    // The packet's id, a time and the server's GUID, the magic, then a string with its length.
    constexpr char pong_id = 0x1C;
    // One byte of id, eight of time and eight of GUID come before the magic. The length then
    // stands at 33 and the string at 35.
    constexpr std::size_t magic_at = 17;
    constexpr std::size_t length_at = magic_at + raknet_magic.size();
    constexpr std::size_t string_at = length_at + sizeof(std::uint16_t);
    // The size is tested first, because `front` needs a byte and `substr` throws when it starts
    // past the end.
    if (datagram.size() < string_at || datagram.front() != pong_id ||
        !datagram.substr(magic_at).starts_with(raknet_magic)) {
        return ErrorInfo(ErrorCode::parse, "không phải gói unconnected pong");
    }

    const auto length = from_big_endian<std::uint16_t>(datagram.substr(length_at));
    // `substr` stops at the end of the datagram, so a length that claims too much just yields what
    // is there.
    const auto description = text::to_valid_utf8(datagram.substr(string_at, length));
    const auto fields = text::split(description, ";");
    // The order is that of the fields in the string, as the values serve as indexes.
    enum Field : std::size_t { edition, motd, protocol, version, online, max };
    const auto field = [&](Field index) { return index < fields.size() ? std::optional(fields[index]) : std::nullopt; };
    // Empty both for a field that the string is too short for and for one that is no number.
    const auto number = [&](Field index) { return field(index).and_then(parse_decimal<std::int64_t>); };
    status.motd = field(motd).transform(clean_motd);
    status.protocol = number(protocol);
    status.version = field(version);
    status.online = number(online);
    status.max = number(max);
    return {};
}

} // namespace q7::world
