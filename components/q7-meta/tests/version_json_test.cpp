/*
 * Pins down how version documents are read, written and merged. Rules are evaluated for two fixed
 * platforms, so each row shows both a system that matches and one that may not. The parsing tests
 * compare exact JSON text and error messages, which makes field order and the treatment of absent
 * values part of what is checked. The merge test joins a loader profile with a game document and
 * looks at every kind of field that is combined differently.
 */
#include "q7-meta/version_json.hpp"
#include "tests/support/expect.hpp"

#include <gmock/gmock.h>

namespace q7::meta {
namespace {

using test::must;
using testing::ElementsAre;

VersionJson version(std::string_view text)
{
    return must(parse_version_json(text, "test.json"));
}

TEST(Rules, TheLastThatAppliesDecides)
{
    // The Windows platform leaves `arch` at its default, which the "amd64" row expects to be
    // 64-bit x86. Only this platform has a feature switched on.
    const Platform windows{.os_version = "10.0.19045", .features = {{"wide", true}}, .os = Os::windows};
    const Platform mac{.os_version = "10.5.8", .os = Os::macos, .arch = Arch::arm64};
    // An empty list allows, but a list in which no rule applies denies: the lone "disallow" for
    // osx gives false on Windows as well. "osx" and "macos" mean the same system. An unknown
    // suffix or a broken regular expression makes a rule not apply, rather than raise an error. In
    // the version range, 10.0.19045 satisfies a minimum of 10.0.19045.0, while 10.5.8 fails a
    // maximum of 10.5.8, so the upper bound is exclusive. A feature that the platform does not
    // list counts as false.
    const struct {
        const char* rules;
        bool on_windows;
        bool on_mac;
    } cases[] = {
        {R"([])", true, true},
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}])", false, true},
        {R"([{"action":"disallow","os":{"name":"osx"}}])", false, false},
        {R"([{"action":"allow","os":{"name":"macos"}}])", false, true},
        {R"([{"action":"allow","os":{"name":"osx-aarch_64"}}])", false, true},
        {R"([{"action":"allow","os":{"name":"windows-arm64"}}])", false, false},
        {R"([{"action":"allow","os":{"name":"windows-"}}])", false, false},
        {R"([{"action":"allow","os":{"arch":"amd64"}}])", true, false},
        {R"([{"action":"allow","os":{"version":"^10\\.5\\.\\d$"}}])", false, true},
        {R"([{"action":"allow","os":{"version":"("}}])", false, false},
        {R"([{"action":"allow","os":{"versionRange":{"min":"10.0.19045.0","max":"10.5.8"}}}])", true, false},
        {R"([{"action":"allow","features":{"wide":true,"demo":false}}])", true, false},
    };
    for (const auto& [text, on_windows, on_mac] : cases) {
        const auto rules = must(json::parse<std::vector<Rule>>(text, "rules"));
        EXPECT_EQ(rules_allow(rules, windows), on_windows) << text;
        EXPECT_EQ(rules_allow(rules, mac), on_mac) << text;
    }
}

TEST(VersionJson, IsWrittenBackInItsStoredForm)
{
    // The input mixes a null, an unknown key, an empty rule list and fields out of order. The null
    // type, the comment and the server logging vanish, and so do the library's empty rules. The
    // rule's absent system fields come back as explicit nulls, and "jvm" as an empty list.
    const auto read = version(R"({"type":null,"_comment":1,"logging":{"server":1},"id":"x",
        "arguments":{"game":["a",{"value":["b"],"rules":[{"action":"allow","os":{"name":"osx"}}]}]},
        "libraries":[{"name":"g:a:1","rules":[],"clientreq":false,"downloads":{"artifact":{"url":""}}}]})");

    EXPECT_EQ(json::compact(read),
              R"({"id":"x","arguments":{"game":["a",{"rules":[{"action":"allow","os":{"name":"osx","arch":null,)"
              R"("version":null,"versionRange":null}}],"value":["b"]}],"jvm":[]},"libraries":[{"name":"g:a:1",)"
              R"("downloads":{"artifact":{"sha1":null,"size":null,"url":""}},"clientreq":false}],"logging":{}})");
}

TEST(VersionJson, RefusesWhatItCannotUse)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{\n  \"type\": \"release\"\n}", "missing field `id` at line 3 column 1"},
        {R"({"id":"x","libraries":null})", "expected a sequence"},
        {R"({"id":"x","arguments":{"jvm":[{"rules":[]}]}})", "any variant of untagged enum Argument"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_FAILS(parse_version_json(text, "test.json"), ErrorCode::parse, message);
    }
}

TEST(VersionJson, MergeLetsTheChildWinAndTheParentsArgumentsComeFirst)
{
    // The child's "newer" has another version and extension than the parent's, yet still replaces
    // it. The jar with a classifier is a different library and survives. "bare" is only a name in
    // the child and should come out with the parent's URL.
    const auto merged =
        merge_version_json(version(R"({"id":"mod","inheritsFrom":"game","mainClass":"Mod","logging":{},
            "arguments":{"game":["a"],"jvm":["b"]},
            "libraries":[{"name":"g:newer:2@zip","url":"https://mod/"},{"name":"g:bare:1"}]})"),
                           version(R"({"id":"game","inheritsFrom":"base","mainClass":"Game","assets":"5",
            "logging":{"client":{"argument":"","type":"","file":{"id":"","sha1":"","size":1,"url":""}}},
            "arguments":{"game":["c",{"value":"hidden","rules":[{"action":"disallow"}]}],
                         "jvm":[{"value":["d","e"]}],"default-user-jvm":["f"]},
            "libraries":[{"name":"g:bare:1","url":"https://game/"},{"name":"g:newer:1"},
                         {"name":"g:newer:1:natives-linux"}]})"));

    EXPECT_EQ(merged.id, "mod");
    EXPECT_EQ(merged.inherits_from, "base");
    EXPECT_EQ(merged.main_class, "Mod");
    EXPECT_EQ(merged.assets, "5");
    EXPECT_FALSE(merged.logging->client) << "Forge hides the game's log configuration this way";
    // The parent's "c" precedes the child's "a", and "hidden" falls to its disallow rule.
    EXPECT_THAT(evaluate_arguments(merged.arguments->game, {}), ElementsAre("c", "a"));
    EXPECT_THAT(evaluate_arguments(merged.arguments->jvm, {}), ElementsAre("d", "e", "b"));
    EXPECT_THAT(evaluate_arguments(merged.arguments->default_user_jvm, {}), ElementsAre("f"));
    // The child's libraries keep their places, and what is left of the parent's follows.
    EXPECT_EQ(json::compact(merged.libraries),
              R"([{"name":"g:newer:2@zip","url":"https://mod/"},{"name":"g:bare:1","url":"https://game/"},)"
              R"({"name":"g:newer:1:natives-linux"}])");
}

} // namespace
} // namespace q7::meta
