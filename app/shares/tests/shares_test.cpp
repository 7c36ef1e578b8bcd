/*
 * Checks sharing from both ends. The first tests call the parsers, the manifest check and the
 * manifest builder directly, mostly with tables of input and expected result. The tests on the
 * Shares fixture run the share functions against fake catalogs, with one instance, "pack", in a
 * test home: they set the catalog's next answer, call the function, and then look at the result,
 * at the request that was sent or at the files on disk. Within such a test the steps build on each
 * other, since saved codes and installed content carry over.
 */
#include "app/shares/saved_shares.hpp"
#include "app/shares/share_commands.hpp"
#include "app/shares/share_import.hpp"
#include "app/tests/test_app.hpp"
#include "q7-content/tests/fake_catalogs.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-store/instances.hpp"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace q7::app {
namespace {

using namespace content;
using test::must;

// Starts from a manifest that passes the check and applies one change. The cases depend on its
// shape: content[0] is the Modrinth item with a SHA-1, content[1] the hub item with an MD5, and
// loader and server are set, so they can be changed without a test for null.
ShareManifest manifest_with(const std::function<void(ShareManifest&)>& change)
{
    ShareManifest manifest{.name = "Pack", .mc = "1.20.1", .loader = LoaderRef{"fabric", "0.16.0"}};
    manifest.content.push_back(
        {.source = "modrinth", .id = "AANobbMI", .version = "mOgUt4GM", .sha1 = std::string(40, 'a')});
    manifest.content.push_back({.source = "hubkvn", .id = "www:lanterns", .md5 = std::string(32, 'b')});
    manifest.server = ServerRef{.host = "play.example.org", .port = 25566};
    change(manifest);
    return manifest;
}

// The first case changes nothing and must pass, which shows that the later refusals come from
// their one change. The last two hold the limit from both sides: max_share_items is accepted, one
// more is not.
TEST(ShareManifest, StrangersDataIsCheckedWhole)
{
    const struct {
        std::function<void(ShareManifest&)> change;
        std::string_view refusal;
    } cases[] = {
        {[](ShareManifest&) {}, ""},
        {[](ShareManifest& m) { m.v = 2; }, "reason=newerManifest"},
        {[](ShareManifest& m) { m.v = 0; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.mc = "../x"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.mc = "1.20/../../x"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.loader->version = "../../bin"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content[0].id = "a/../b"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content[0].version = "v 1"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content[1].id = "www:../etc"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content[0].sha1 = std::string(40, 'g'); }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content[1].md5 = "abc"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.server->host = "evil host"; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.server->port = 0; }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content.resize(max_share_items + 1, m.content[0]); }, "reason=badManifest"},
        {[](ShareManifest& m) { m.content.resize(max_share_items, m.content[0]); }, ""},
    };
    for (const auto& [change, refusal] : cases) {
        const auto checked = check_share_manifest(manifest_with(change));
        if (refusal.empty()) {
            // The message is evaluated only when the expectation fails, so error() is not called
            // on a manifest that passed.
            EXPECT_TRUE(checked.has_value()) << checked.error().to_string();
        } else {
            // A newer format is reported as unsupported, apart from damaged data, so that the two
            // can be told to the player differently. Version 2 is newer; version 0 is merely bad.
            EXPECT_FAILS(checked, refusal == "reason=newerManifest" ? ErrorCode::unsupported : ErrorCode::parse,
                         refusal);
        }
    }
}

TEST(ShareManifest, WritesEveryKeyAndNullForWhatIsAbsent)
{
    ShareManifest manifest{.mc = "1.21"};
    manifest.content.push_back({.source = "modrinth", .id = "x"});
    // Compares the whole text, so the order of the keys counts as well. A field added to the
    // manifest or to its items has to be added here.
    EXPECT_EQ(
        json::compact(manifest),
        R"({"v":1,"name":null,"mc":"1.21","loader":null,"content":[{"source":"modrinth","id":"x","version":null,)"
        R"("name":null,"kind":null,"required":null,"sha1":null,"sha512":null,"md5":null}],"server":null,"seed":null})");
}

// Spaces, a line break and trailing slashes around a link are forgiven, but the code itself must
// have exactly eight characters: seven and nine are refused, and so is a link with something after
// the code.
TEST(ShareCodes, AreTakenAsPlayersPasteThem)
{
    const struct {
        std::string_view input;
        std::optional<std::string> code;
    } cases[] = {
        {"Ab3dEf9h", "Ab3dEf9h"},   {"  q7mc://v1/i/Ab3dEf9h//\n", "Ab3dEf9h"},
        {"Ab3dEf9", std::nullopt},  {"Ab3dEf9hh", std::nullopt},
        {"Ab3dEf0h", std::nullopt}, // 0, 1, I, O and l look like one another
        {"Ab3dEflh", std::nullopt}, {"q7mc://v1/i/Ab3dEf9h?x", std::nullopt},
    };
    for (const auto& [input, code] : cases) {
        EXPECT_EQ(parse_share_code(input), code) << input;
    }
}

// The limits are tried on both sides: 9223372036854775807 is the largest signed 64-bit number, and
// one more gives nothing instead of wrapping round. Unlike a code, a seed is not trimmed, so "12 "
// is refused.
TEST(ShareSeeds, AreSignedSixtyFourBitNumbersOnly)
{
    const struct {
        std::string_view text;
        std::optional<std::int64_t> seed;
    } cases[] = {
        {"+42", 42},
        {"-0", 0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"12 ", std::nullopt},
        {"1e5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [text, seed] : cases) {
        EXPECT_EQ(parse_seed(text), seed) << text;
    }
}

// Host and name are trimmed and the host is put in lower case. An address without a port gets
// 25565, Minecraft's default, and loses it again when written, while 25566 stays visible.
TEST(ShareServers, TakeAddressesThatAnotherLauncherCanJoin)
{
    const auto server = parse_server_address(" Play.Example.ORG ", "Town\n");
    // Stops the test here on failure, because the lines below dereference the server.
    ASSERT_TRUE(server);
    EXPECT_EQ(server->host, "play.example.org");
    EXPECT_EQ(server->port, 25565);
    EXPECT_EQ(server->name, "Town");
    EXPECT_EQ(server_address_text(*server), "play.example.org");
    EXPECT_EQ(server_address_text(*parse_server_address("a.b:25566", "")), "a.b:25566");
    // Ports end at 65535 and 0 is none, so both neighbours of the range are refused. The rest are
    // malformed hosts, a second colon and an IPv6 address in brackets.
    for (const auto* refused : {"", "a.b:0", "a.b:65536", "a:b:1", "a..b", "-a.b", "a b", "[::1]:25565"}) {
        EXPECT_FALSE(parse_server_address(refused, "")) << refused;
    }
}

// A row that can be shared as it stands if its source and kind allow it. The tests then spoil one
// property at a time, so the reason found can come from that property alone.
ContentRow row(std::string file, ContentSource source, ContentKind kind = ContentKind::mod)
{
    return {.file = file,
            .file_name = file,
            .sha1 = std::string(40, 'c'),
            .content_type = kind,
            .source = source,
            .project_id = "p",
            .version_id = "v"};
}

TEST(ShareManifest, LeavesOutWhatAnotherLauncherCannotFetch)
{
    auto disabled = row("mods/off.jar", ContentSource::modrinth);
    disabled.enabled = false;
    auto folder = row("resourcepacks/dir", ContentSource::hubkvn, ContentKind::resource_pack);
    folder.is_dir = true;
    auto hub = row("mods/b.jar", ContentSource::hubkvn);
    hub.project_id = "www:lanterns";
    // Thirty-two hexadecimal digits, the form of an MD5, so this version id is also sent as the
    // file's md5. The copy below gets "v", which is not of that form and must leave md5 empty.
    hub.version_id = std::string(32, 'e');
    auto hub_other = hub;
    hub_other.file = hub_other.file_name = "mods/e.jar";
    hub_other.version_id = "v";
    const std::vector rows{row("mods/a.jar", ContentSource::modrinth),
                           hub,
                           hub_other,
                           row("mods/c.jar", ContentSource::curse_forge),
                           row("mods/d.jar", ContentSource::local),
                           row("saves/w", ContentSource::modrinth, ContentKind::world),
                           disabled,
                           folder};
    auto instance = fabric_instance();
    // Three of the eight rows are shared and five are listed with a reason. The plain number -5
    // comes out as the text "-5", because the manifest holds its seed as a string.
    const auto built = build_share_manifest(instance, rows, std::nullopt, -5);

    ASSERT_EQ(built.manifest.content.size(), 3U);
    EXPECT_EQ(built.manifest.content[0].source, "modrinth");
    EXPECT_EQ(built.manifest.content[1].source, "hubkvn");
    EXPECT_EQ(built.manifest.content[0].md5, std::nullopt);
    EXPECT_EQ(built.manifest.content[1].md5, hub.version_id) << "the catalog's file id is its MD5";
    EXPECT_EQ(built.manifest.content[2].md5, std::nullopt) << "a version id that is no file id is no MD5";
    EXPECT_EQ(built.manifest.content[2].version, "v");
    // Ties the two ends together: a rule made stricter in the check but not in the builder fails
    // here.
    EXPECT_TRUE(check_share_manifest(built.manifest)) << "a receiver takes what a sender built";
    EXPECT_EQ(built.manifest.loader->id, "fabric");
    EXPECT_EQ(built.manifest.seed, "-5");
    std::vector<std::string> reasons;
    reasons.reserve(built.unshareable.size());
    for (const auto& file : built.unshareable) {
        reasons.push_back(file.file + " " + file.reason);
    }
    // ElementsAre also fixes the order, which is that of the rows. The world comes from Modrinth
    // and the folder from the hub, so it is not their source that keeps them out.
    EXPECT_THAT(reasons, testing::ElementsAre("mods/c.jar unknownSource", "mods/d.jar unknownSource", "saves/w kind",
                                              "mods/off.jar disabled", "resourcepacks/dir folder"));

    // An instance without a loader sends none at all, not a loader called vanilla.
    instance.loader = {};
    EXPECT_FALSE(build_share_manifest(instance, {}, std::nullopt, std::nullopt).manifest.loader);
}

// The instance is created in the constructor's body, after the members below are ready, so the
// fake catalogs are already in place. TestApp is built before them, and nothing in its
// construction sees their addresses.
class Shares : public TestApp {
protected:
    Shares() { must(app.instances().create(fabric_instance())); }

    // Sets the answer to the next share that is made. Its link differs on purpose from the
    // expected one: the test of made.link thereby proves that the link is built from the code and
    // not copied from the answer.
    void catalog_makes(std::string code, std::string token)
    {
        server.answer("POST /hub/share", ShareCreated{.code = std::move(code),
                                                      .link = "https://elsewhere.example",
                                                      .expires_after_idle_days = 30,
                                                      .delete_token = std::move(token),
                                                      .bytes = 99});
    }

    // Read from disk and not from the app, so it shows what was really saved, in saved order, as
    // "code=token".
    std::vector<std::string> saved_codes() const
    {
        std::vector<std::string> codes;
        for (const auto& share : load_saved_shares(home.path()).shares) {
            codes.push_back(share.code + "=" + share.delete_token);
        }
        return codes;
    }

    // Must stay before the two variables, since members are initialized in this order and both ask
    // the server for its address.
    FakeCatalogs server;
    test::ScopedEnv hub_url{"Q7_HUB_URL", server.url("/hub")};
    test::ScopedEnv modrinth_url{"Q7_MR_URL", server.url("/mr")};
};

TEST_F(Shares, MadeCodesAreKeptPrivatelyWithTheirTokens)
{
    catalog_makes("Ab3dEf9h", "secret-1");
    const auto made = must(share_create(app, "pack", std::nullopt, std::nullopt));
    EXPECT_EQ(made.link, "q7mc://v1/i/Ab3dEf9h");
    EXPECT_EQ(made.expires_after_idle_days, 30U);
    const auto sent = server.requests("POST /hub/share");
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_THAT(sent[0].header("x-q7-device"), testing::StartsWith("q7-"));
    EXPECT_EQ(must(json::parse<ShareManifest>(sent[0].body, "sent")).mc, "1.20.1");

    catalog_makes("Zz3dEf9h", "secret-2");
    must(share_create(app, "pack", std::nullopt, std::nullopt));
    // The catalog hands out a code that is saved already. The old entry must go and the new one
    // stand at the end, or a later withdrawal could send the outdated token.
    catalog_makes("Ab3dEf9h", "secret-3");
    must(share_create(app, "pack", std::nullopt, std::nullopt));
    EXPECT_THAT(saved_codes(), testing::ElementsAre("Zz3dEf9h=secret-2", "Ab3dEf9h=secret-3"));

    struct stat info{};
    ASSERT_EQ(::stat(saved_shares_path(home.path()).c_str(), &info), 0);
    // The mask leaves the permission bits alone; 0600 lets the owner read and write and gives
    // nobody else access to the tokens.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // An answer with a malformed code is an error, and the list keeps the two entries it had.
    catalog_makes("bad-code", "secret-4");
    EXPECT_FAILS(share_create(app, "pack", std::nullopt, std::nullopt), ErrorCode::parse, "bad share code");
    EXPECT_EQ(saved_codes().size(), 2U);
}

TEST_F(Shares, ThePreviewShowsTheManifestAsItIsSentAndCountsItsBytes)
{
    const auto preview = json::compact(must(share_preview(app, "pack", std::nullopt, std::nullopt)));
    // The keys are in alphabetical order here, while the sent JSON has them in declared order.
    // Order does not change the length, so the size of this text, 114, is also the number of bytes
    // that the preview must give.
    const auto manifest = R"({"content":[],"loader":{"id":"fabric","version":null},"mc":"1.20.1",)"
                          R"("name":"pack","seed":null,"server":null,"v":1})";
    const auto bytes = std::to_string(std::string_view(manifest).size());
    EXPECT_THAT(preview, testing::StartsWith(R"({"manifest":)" + std::string(manifest) + R"(,"bytes":)" + bytes + ","));
}

TEST_F(Shares, DamagedListIsMovedAsideBeforeItIsReplaced)
{
    const auto path = saved_shares_path(home.path());
    // The entry has no delete token, so the list counts as damaged. Looking for the code then
    // finds nothing, and making a new share saves the old text under ".bad" before writing a fresh
    // list.
    test::write(path, R"({"shares":[{"code":"Ab3dEf9h"}]})");
    EXPECT_FAILS(share_delete(app, "Ab3dEf9h"), ErrorCode::not_found, "reason=notMine");
    catalog_makes("Zz3dEf9h", "t");
    must(share_create(app, "pack", std::nullopt, std::nullopt));
    EXPECT_EQ(test::read(os::path_with_suffix(path, ".bad")), R"({"shares":[{"code":"Ab3dEf9h"}]})");
    EXPECT_THAT(saved_codes(), testing::ElementsAre("Zz3dEf9h=t"));
}

TEST_F(Shares, WithdrawingKeepsTheTokenUntilTheCatalogConfirms)
{
    catalog_makes("Ab3dEf9h", "secret");
    must(share_create(app, "pack", std::nullopt, std::nullopt));
    // Withdrawing takes the bare code as it was saved; the link form, which fetching accepts, is
    // not found in the list.
    EXPECT_FAILS(share_delete(app, "q7mc://v1/i/Ab3dEf9h"), ErrorCode::not_found, "reason=notMine");

    server.reply("POST /hub/share/Ab3dEf9h/delete", {.body = R"({"deleted":false})"});
    // The call succeeded and holds false: the catalog answered that it did not delete. This
    // differs from EXPECT_FALSE on the result further down, which is about a call that failed.
    EXPECT_EQ(share_delete(app, "Ab3dEf9h"), false);
    EXPECT_EQ(saved_codes().size(), 1U);
    EXPECT_EQ(server.requests("POST /hub/share/Ab3dEf9h/delete")[0].body, R"({"delete_token":"secret"})");

    server.reply("POST /hub/share/Ab3dEf9h/delete", {.status = 503});
    EXPECT_FALSE(share_delete(app, "Ab3dEf9h"));
    EXPECT_EQ(saved_codes().size(), 1U);

    // A share that the catalog no longer has counts as withdrawn, so the entry goes. Otherwise a
    // token without use would stay in the list for good.
    server.reply("POST /hub/share/Ab3dEf9h/delete", {.status = 404});
    EXPECT_EQ(share_delete(app, "Ab3dEf9h"), true);
    EXPECT_TRUE(saved_codes().empty());
}

TEST_F(Shares, FetchedCodesAreCheckedAndNamed)
{
    // Sixty characters, which the suggested name cuts to 56. Without a name, the game version is
    // used instead, as in "Shared 1.20.1".
    auto manifest = manifest_with([](ShareManifest& m) { m.name = std::string(60, 'n'); });
    server.answer("/hub/share/Ab3dEf9h", ShareGot{.code = "Ab3dEf9h", .manifest = manifest});
    EXPECT_EQ(must(share_fetch(app, " q7mc://v1/i/Ab3dEf9h ")).suggested_name, std::string(56, 'n'));

    manifest.name.reset();
    server.answer("/hub/share/Ab3dEf9h", ShareGot{.code = "Ab3dEf9h", .manifest = manifest});
    EXPECT_EQ(must(share_fetch(app, "Ab3dEf9h")).suggested_name, "Shared 1.20.1");

    manifest.mc = "../x";
    server.answer("/hub/share/Ab3dEf9h", ShareGot{.code = "Ab3dEf9h", .manifest = manifest});
    EXPECT_FAILS(share_fetch(app, "Ab3dEf9h"), ErrorCode::parse, "reason=badManifest");
    // Refused before a job starts, so the bad manifest that the catalog would answer with at this
    // point plays no part.
    EXPECT_FAILS(share_import(app, "Ab3dEf9h", " \x01 "), ErrorCode::other, "reason=badName");
    EXPECT_FAILS(share_fetch(app, "Zz3dEf9h"), ErrorCode::not_found, "reason=shareNotFound");
    EXPECT_FAILS(share_fetch(app, "nope"), ErrorCode::other, "reason=badCode");
}

// Walks through the ways an item can be found, with one item for each outcome, and expects the
// results in the manifest's order.
TEST_F(Shares, EachItemIsFoundByHashThenVersionThenProjectOrIsMissing)
{
    const auto exact = server.modrinth_mod("lamp");
    const auto changed = server.modrinth_mod("wick");
    const auto sha1 = [](const MrVersion& version) { return *version.files[0].hashes.sha1; };
    // The hash look-up knows the lamp alone. The wick has to be found by its version id, and
    // "gone" by neither hash nor project.
    server.answer("POST /mr/version_files", std::map<std::string, MrVersion>{{sha1(exact), exact}});
    const auto hub = server.hub_mod("glass"); // the catalog's hash look-up is down: found by its entry
    const std::string elsewhere(40, 'f');

    ShareManifest manifest{.mc = "1.20.1"};
    // The wick's hash is not that of the file its version gives, hence "other". The glass is found
    // by entry and MD5, and its SHA-1 then matches, so it is exact. The lamp comes twice, and the
    // second one meets the hash that the first has recorded.
    manifest.content = {
        {.source = "modrinth", .id = "lamp", .sha1 = sha1(exact)},
        {.source = "modrinth", .id = "wick", .version = changed.id, .sha1 = elsewhere},
        {.source = "modrinth", .id = "gone", .sha1 = std::string(40, 'e')},
        {.source = "hubkvn", .id = "kvn:glass", .sha1 = hub.sha1, .md5 = hub.md5},
        {.source = "curseforge", .id = "1", .name = "Blocked"},
        {.source = "modrinth", .id = "w", .kind = "world"},
        {.source = "modrinth", .id = "lamp", .sha1 = sha1(exact)},
    };
    const auto results = resolve_share_manifest(app, Job{}, "pack", manifest);

    std::vector<std::string> outcomes;
    outcomes.reserve(results.size());
    for (const auto& result : results) {
        outcomes.push_back(result.name + " " + result.status + " " + result.reason.value_or("-"));
    }
    EXPECT_THAT(outcomes, testing::ElementsAre("lamp exact -", "wick other hashChanged", "gone missing notFound",
                                               "kvn:glass exact -", "Blocked missing unknownSource",
                                               "w missing unsupportedKind", "lamp exact duplicate"));
    EXPECT_EQ(results[1].file, "wick-1.jar");
    const auto content = must(app.instances().load("pack")).content;
    // Lamp, wick and glass: the repeated lamp added no second entry, and the missing items left
    // nothing behind.
    EXPECT_EQ(content.size(), 3U);
}

TEST_F(Shares, ReportsAreReadOnlyFromSafeInstanceNames)
{
    EXPECT_FALSE(share_import_report(app, "pack"));
    // Server, seed and world are left out of the text, so this also shows that a report without
    // them can be read.
    test::write(app.paths().instance_dir("pack") / "share-import.json",
                R"({"code":"Ab3dEf9h","items":[],"notes":["seedFail"]})");
    const auto report = share_import_report(app, "pack");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->notes, Notes{"seedFail"});
    EXPECT_FALSE(share_import_report(app, "../pack"));
    EXPECT_FAILS(share_import_dismiss(app, "../pack"), ErrorCode::unsafe_path);
    must(share_import_dismiss(app, "pack"));
    // The second call finds no file and must still succeed.
    must(share_import_dismiss(app, "pack"));
    EXPECT_FALSE(share_import_report(app, "pack"));
}

} // namespace
} // namespace q7::app
