/*
 * Drives the account commands by name, as the window does, and checks the stored accounts, the
 * settings' name and the emitted events against each other. The last test replaces the service
 * with a local server that holds its answer back, which separates the end of the wait from the end
 * of the call.
 */
#include "app/accounts/accounts.hpp"
#include "app/accounts/player.hpp"
#include "app/tests/test_app.hpp"
#include "q7-auth/manager.hpp"
#include "tests/support/http_server.hpp"

#include <future>

namespace q7::app {
namespace {

using test::must;

class AccountsTest : public TestApp {
protected:
    Result<json::Value> send(const std::string& command, const std::string& key, const std::string& value)
    {
        return call(command, json::Object{{key, value}});
    }

    std::optional<std::string> settings_nick() { return app.settings().current().nick; }

    test::ScopedEnv no_keyring{"Q7_SECRET_FILE", "1"};
};

TEST_F(AccountsTest, TheSettingsNameFollowsTheActiveGuest)
{
    EXPECT_EQ(account_for_launch(app, "any").error().reason(), "noNick");
    EXPECT_FAILS(send("account_add_guest", "nick", "a b c"), ErrorCode::other, "reason=badNick");
    // The refused name was stopped before the edit, so there is nothing to announce.
    EXPECT_TRUE(desktop.events("q7-accounts").empty());

    must(send("account_add_guest", "nick", "alex"));
    must(send("account_add_guest", "nick", " steve\n"));
    // The same guest in another case: it stays `guest:steve`, and the settings keep the first
    // spelling.
    EXPECT_EQ(must(send("account_add_guest", "nick", "STEVE"))["active"].text(), "guest:steve");
    EXPECT_EQ(settings_nick(), "steve");
    must(call("account_for_instance", json::Object{{"instance", "one"}, {"account", "guest:alex"}}));
    EXPECT_EQ(must(account_for_launch(app, "one")).nick, "alex");
    // Three adds and one binding; the refused name sent none.
    EXPECT_EQ(desktop.events("q7-accounts").size(), 4U);

    EXPECT_EQ(must(send("set_nick", "nick", "Kai"))["nick"].text(), "Kai");
    // `set_nick` renamed the active guest, so its old id is unknown now.
    EXPECT_FAILS(send("account_select", "id", "guest:steve"), ErrorCode::not_found, "reason=noAccount");

    EXPECT_TRUE(must(send("account_remove", "id", "guest:kai"))["revoked"].is_null());
    EXPECT_EQ(settings_nick(), "alex");
    must(send("account_remove", "id", "guest:alex"));
    EXPECT_EQ(settings_nick(), std::nullopt);
}

TEST_F(AccountsTest, ADamagedFileListsAsEmpty)
{
    // Half an object is no valid JSON, so the read fails and the list is empty. `secretFallback`
    // is null because the variable asks for the files.
    test::write(home / "accounts.json", "{");
    EXPECT_EQ(invoke({.command = "accounts_list", .window = "main", .body = "{}"}).json,
              R"({"accounts":[],"active":null,"byInstance":{},"wardrobeMoved":[],"secretBackend":"encryptedFile",)"
              R"("secretFallback":null})");
}

TEST_F(AccountsTest, AHangingServiceMeansOfflinePlayButALateTokenIsStillSaved)
{
    test::HttpServer server;
    const test::ScopedEnv service[] = {{"Q7_WWW_URL", server.url()}, {"Q7_ID_URL", server.url()}};
    // Declared after the server, so it is destroyed first: if the test ends early, the broken
    // promise still frees a handler that waits on it.
    std::promise<void> release;
    server.on("POST /", [released = release.get_future().share()](const auto&) {
        released.wait();
        return test::HttpReply{.body = R"({"ok":true,"uid":7,"refresh_token":"new","access":"a"})"};
    });
    const auto& secrets = account_manager(app).secrets();
    must(secrets.write_secret(7, "old"));

    std::string log;
    const Job job{1, {1, [&](Progress line) { log = std::get<LogProgress>(line).line; }}, {}};
    Notes notes;
    const auto player =
        must(identify_player(app, {.kind = auth::AccountKind::q7_id, .nick = "Kai", .uid = 7}, job, notes, 1ms));
    // The offline player has been returned by now; only then may the service answer.
    release.set_value();

    EXPECT_FALSE(player.session);
    EXPECT_EQ(notes, Notes{"q7idOffline"});
    EXPECT_EQ(desktop.events("q7-note"), json::Array{"q7idOffline"});
    EXPECT_TRUE(log.contains("KVN ID unreachable (timed out) — playing offline as Kai;")) << log;
    EXPECT_EQ(player.launcher_lines, std::vector{log.substr(log.find("KVN ID"))});
    // The background task saves the token in its own time, so the test has to wait for it.
    EXPECT_TRUE(test::eventually([&] { return must(secrets.read_secret(7)) == "new"; }));
}

} // namespace
} // namespace q7::app
