/*
 * Checks nicknames, builds and formats UUIDs, and turns a stored identity into the values the game
 * is launched with. A guest's UUID is computed from the name alone, so the same spelling gives the
 * same UUID on any machine. A service account brings its UUID from outside, and its profile is
 * checked before launch.
 */
#include "q7-auth/identity.hpp"

#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"

namespace q7::auth {
namespace {

constexpr std::size_t shortest_nick = 3;
constexpr std::size_t longest_nick = 16;
constexpr std::size_t uuid_digits = 32;

} // namespace

Result<void> check_nickname(std::string_view nick)
{
    if (nick.size() < shortest_nick || nick.size() > longest_nick || text::has_char_outside(nick, "_")) {
        return ErrorInfo(ErrorCode::other, "invalid nickname: 3–16 letters, numbers or '_'").with_detail("nick", nick);
    }
    return {};
}

std::string offline_uuid(std::string_view name)
{
    auto bytes = digest(Algorithm::md5, "OfflinePlayer:" + std::string(name));
    // RFC 4122 keeps the version (3: from a name, by MD5) and the variant in the high bits of these two bytes.
    auto& version = bytes[6];
    auto& variant = bytes[8];
    // The low four bits stay and the high four become 3: 0xA7 turns into 0x37.
    version = static_cast<char>((version & 0x0f) | 0x30);
    // The top two bits become binary 10 and the other six stay: 0xE5 turns into 0xA5.
    variant = static_cast<char>((variant & 0x3f) | 0x80);
    return dashed_uuid(to_hex(bytes));
}

std::string dashed_uuid(std::string_view uuid)
{
    auto digits = text::to_lower(uuid);
    std::erase_if(digits, [](char c) { return !text::is_hex_digit(c); });
    if (digits.size() != uuid_digits) {
        return std::string(uuid);
    }
    // Each position counts the dashes already inserted: 8, 12 + 1, 16 + 2 and 20 + 3. The order
    // must therefore be ascending.
    for (const std::size_t dash : {8, 13, 18, 23}) {
        digits.insert(dash, "-");
    }
    return digits;
}

std::string uuid_undashed(std::string_view uuid)
{
    return text::replace_all(uuid, "-", "");
}

Result<LaunchAuth> check_game_profile(const PlayerIdentity& identity)
{
    LaunchAuth auth{.player_name = identity.nick, .uuid = uuid_undashed(identity.uuid), .user_type = "legacy"};
    if (identity.kind == AccountKind::guest) {
        return auth;
    }
    // A profile that is not known yet has an empty nickname, which fails the length check.
    if (const auto checked = check_nickname(identity.nick); !checked) {
        return checked.error().with_detail("reason", "noProfileName");
    }
    // `dashed_uuid` passes malformed text through unchanged, so an empty or broken UUID is caught
    // here.
    if (!is_hex(auth.uuid, uuid_digits)) {
        return ErrorInfo::refusal("noProfile", "this KVN ID has no game profile yet — go online once");
    }
    auth.user_type = "mojang";
    return auth;
}

} // namespace q7::auth
