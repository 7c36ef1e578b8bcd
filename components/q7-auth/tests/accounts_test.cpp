/*
 * Checks the rules for nicknames and UUIDs, the account list in memory, and the store that keeps
 * the list in accounts.json. The list tests compare a one-line roster, in which a star marks the
 * active account. The store tests work in temporary folders and look at the file itself, since
 * what must not be written matters there as much as what is read back.
 */
#include "q7-auth/account_store.hpp"
#include "q7-base/threads.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::auth {
namespace {

using test::must;

Entry guest(std::string_view nick)
{
    return must(new_guest_account(nick));
}

/// The nicks in order, the active one marked.
std::string roster(const Accounts& accounts)
{
    std::string text;
    for (const auto& account : accounts.accounts) {
        text += (&account == accounts.active_account() ? " *" : " ") + account.nick;
    }
    // Every nick was added with a space before it, so the first character is dropped; an empty
    // list stays an empty text.
    return text.erase(0, 1);
}

TEST(Identity, NamesAndUuids)
{
    // Three and sixteen characters are the shortest and longest that pass, and underscores alone
    // will do.
    for (const auto* nick : {"abc", "___", "sixteen_chars_16"}) {
        EXPECT_OK(check_nickname(nick));
    }
    for (const auto* nick : {"", "ab", "seventeen_chars17", " abc", "a-c", "abé"}) {
        EXPECT_FAILS(check_nickname(nick), ErrorCode::other, "invalid nickname");
    }
    EXPECT_EQ(offline_uuid("Steve"), "5627dd98-e6be-3c21-b8a8-e92344183641");
    // Dashes are put in and letters lowered for 32 hex digits; a text of another shape, as in the
    // next line, comes back unchanged.
    EXPECT_EQ(dashed_uuid("5627DD98E6BE3C21B8A8E92344183641"), offline_uuid("Steve"));
    EXPECT_EQ(dashed_uuid("5627-DD98"), "5627-DD98");
}

TEST(Identity, OnlyAKvnIdNeedsAProfileToPlay)
{
    using enum AccountKind;
    const auto uuid = offline_uuid("Steve");
    // A guest may play without a nick and with an odd UUID, while the same gaps stop a q7_id
    // account below.
    EXPECT_EQ(must(check_game_profile({guest, "", "a-b"})).user_type, "legacy");
    const auto auth = must(check_game_profile({q7_id, "Steve", uuid}));
    // Joins three fields into one comparison: the UUID without dashes, the user type "mojang" and
    // the access token "0".
    EXPECT_EQ(auth.uuid + auth.user_type + auth.access_token, "5690ip61f7sy1o35t7e9s80105314374ewjguz1");
    EXPECT_EQ(check_game_profile({q7_id, "", uuid}).error().reason(), "noProfileName");
    EXPECT_EQ(check_game_profile({q7_id, "Steve", ""}).error().reason(), "noProfile");
}

TEST(Accounts, GuestsAreAddedRenamedAndRemoved)
{
    Accounts accounts;
    // "STEVE" meets the "steve" that is already there: no fourth guest appears and the old
    // spelling stays, but that guest becomes the active one.
    for (const auto* nick : {"alex", "steve", "kai", "STEVE"}) {
        accounts.add_guest(guest(nick));
    }
    EXPECT_EQ(roster(accounts), "alex *steve kai");
    // The old nick is matched without regard to case, so "Steve" finds "steve" and Sunny replaces
    // it at the end of the list. In the second call kai stays, although named, and Noor is added.
    accounts.set_guest_nick(guest("Sunny"), "Steve");
    accounts.set_guest_nick(guest("Noor"), "kai");
    EXPECT_EQ(roster(accounts), "alex kai Sunny *Noor");

    must(accounts.bind_instance("one", "guest:noor"));
    must(accounts.bind_instance("two", "guest:kai"));
    EXPECT_FAILS(accounts.bind_instance("two", "guest:steve"), ErrorCode::not_found, "noAccount");
    accounts.set_wardrobe_moved("guest:noor");
    accounts.remove_account("guest:noor");
    // Removing noor takes its binding along, so "one" falls back to the active account, which is
    // now alex. The failed bind above left "two" with kai.
    EXPECT_EQ(accounts.bound_or_active_account("one")->nick, "alex");
    EXPECT_EQ(accounts.bound_or_active_account("two")->nick, "kai");
    // One binding is left, that of "two", and no wardrobe mark: 1 + 0 = 1.
    EXPECT_EQ(accounts.by_instance.size() + accounts.wardrobe_moved.size(), 1U);
}

TEST(AccountStore, IsSeededFromTheSettingsAndNeverWritesOverDamage)
{
    const test::TempDir home;
    const AccountStore store(home.path());
    const auto keep = [](Accounts&) { return Result<void>(); };

    // A nick of two letters is invalid, so it seeds no account.
    test::write(home / "settings.json", R"({"nick":"ab"})");
    EXPECT_EQ(roster(must(store.read())), "");
    test::write(home / "settings.json", R"({"nick":"Steve"})");
    EXPECT_EQ(roster(must(store.read())), "*Steve");
    // Reading seeds the list in memory alone; the first change writes the file, even one that
    // alters nothing.
    EXPECT_FALSE(fs::exists(home / "accounts.json"));

    // The time of adding differs from run to run, so it is taken from the result and put into the
    // expected text.
    const auto added = to_rfc3339(must(store.change(keep)).accounts.at(0).added);
    EXPECT_EQ(json::compact(must(store.read())),
              R"({"version":1,"active":"guest:steve","accounts":[{"id":"guest:steve","kind":"guest","nick":"Steve",)"
              R"("uuid":"5627dd98-e6be-3c21-b8a8-e92344183641","signedOut":false,"added":")" +
                  added + R"("}],"byInstance":{},"wardrobeMoved":[]})");

    const std::string damaged = R"({"accounts":[{"id":"q7id:1","kind":"q7Id","nick":"","uuid":""}]})";
    test::write(home / "accounts.json", damaged);
    EXPECT_FAILS(store.change(keep), ErrorCode::parse, "missing field `added`");
    EXPECT_EQ(test::read(home / "accounts.json"), damaged);
}

TEST(AccountStore, OverlappingChangesLoseNothing)
{
    constexpr std::size_t guests = 24;
    const test::TempDir home;
    // Every change goes through a store object of its own, so the protection has to work between
    // objects. If two changes started from the same list, one guest would be lost and the count
    // would fall below 24.
    parallel_for(guests, 8, [&](std::size_t i) {
        EXPECT_OK(AccountStore(home.path()).change([&](Accounts& accounts) -> Result<void> {
            accounts.add_guest(guest("guest" + std::to_string(i)));
            return {};
        }));
    });
    EXPECT_EQ(must(AccountStore(home.path()).read()).accounts.size(), guests);
}

} // namespace
} // namespace q7::auth
