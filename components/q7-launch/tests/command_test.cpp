/*
 * Builds game command lines from small version documents and compares the joined arguments with
 * the expected text. `line_for` parses a document into the shared `plan` and builds the command
 * from `request`, so a test sets the fields of `request` it cares about first, and those changes
 * stay for its later calls. The documents cover both forms: one "minecraftArguments" string, and
 * "arguments" lists whose items may hang on rules.
 */
#include "q7-base/text.hpp"
#include "q7-launch/command.hpp"
#include "tests/support/expect.hpp"

#include <gmock/gmock.h>

namespace q7::launch {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

constexpr std::string_view old_version = R"({"id":"1.7","mainClass":"Main",
    "minecraftArguments":"--username ${auth_player_name}  --assets ${assets_index_name}\u00a0${game_assets} ${odd} ${open"})";

// Has both forms at once, and the "ignored" string must not show up because "arguments" brings a
// "game" list of its own.
constexpr std::string_view new_version = R"({"id":"1.21","mainClass":"Main","minecraftArguments":"ignored",
    "logging":{"client":{"argument":"-Dlog=${path}","type":"xml","file":{"id":"l","sha1":"","size":0,"url":""}}},
    "arguments":{
        "default-user-jvm":["-Xmx2G","-XX:+UseG1GC"],
        "jvm":[{"rules":[{"action":"allow","os":{"name":"osx"}}],"value":"-mac"},"-cp","${classpath}"],
        "game":["--uuid","${auth_uuid}",
            {"rules":[{"action":"allow","features":{"is_demo_user":true}}],"value":"--demo"},
            {"rules":[{"action":"allow","features":{"has_custom_resolution":true}}],"value":"${resolution_width}"},
            {"rules":[{"action":"allow","features":{"is_quick_play_singleplayer":true}}],
             "value":["--world","${quickPlaySingleplayer}"]},
            {"rules":[{"action":"allow","features":{"is_quick_play_multiplayer":true}}],
             "value":["--join","${quickPlayMultiplayer}"]}]}})";

class GameCommand : public testing::Test {
protected:
    std::string line_for(std::string_view document)
    {
        plan.version = test::must(meta::parse_version_json(document, "test"));
        return text::join(test::must(build_game_command(request)).args, " ");
    }

    meta::LaunchPlan plan{
        .classpath = {RelPath::trusted("a.jar"), RelPath::trusted("b.jar")},
        .log_config = RelPath::trusted("log.xml"),
    };
    // Refers to `plan` rather than copying it, which is how a version parsed later by `line_for`
    // reaches the command.
    GameCommandRequest request{
        .plan = plan,
        .platform = {},
        .auth = {.player_name = "Steve", .uuid = "uuid"},
        .folders = {"/s", "/g", "/n", "/v"},
        .heap = {.ram_mb = 16384},
    };
};

TEST_F(GameCommand, OfAnOldVersion)
{
    // The old form has no placeholders for a window size, so width and height are appended at the
    // end. The heap is a quarter of the machine's 16384 MB: 4096.
    request.window = {1280, 720};
    EXPECT_THAT(line_for(old_version),
                testing::MatchesRegex("-Xmx4096m -Djava.library.path=/n -Dminecraft.launcher.brand=korvane-launcher "
                                      "-Dminecraft.launcher.version=[0-9.]+ -cp /s/a.jar:/s/b.jar Main .*"));
    EXPECT_THAT(line_for(old_version),
                EndsWith("Main --username Steve --assets legacy /v ${odd} ${open --width 1280 --height 720"));

    // Windows parts class path entries with ";", because ":" follows a drive letter there.
    request.platform.os = Os::windows;
    EXPECT_THAT(line_for(old_version), HasSubstr("-Xmx4096m -XX:HeapDumpPath="));
    EXPECT_THAT(line_for(old_version), HasSubstr("/s/a.jar;/s/b.jar"));
}

TEST_F(GameCommand, OfANewVersion)
{
    // Arguments of the player's own are passed on as typed: this ${classpath} stays, while the one
    // in the document is filled in.
    request.jvm_args = {"-Dmine=${classpath}"};
    EXPECT_EQ(line_for(new_version),
              "-Xmx2G -XX:+UseG1GC -Dmine=${classpath} -cp /s/a.jar:/s/b.jar -Dlog=/s/log.xml Main --uuid uuid");

    request.window = {1280, 720};
    // Values are put in once and not searched again, so a world that is named like a placeholder
    // keeps its name. Of the window only the width appears, as the document asks for no height.
    request.quick_play = Singleplayer{"${auth_uuid}"};
    EXPECT_THAT(line_for(new_version), EndsWith("uuid 1280 --world ${auth_uuid}"));
    request.quick_play = Multiplayer{"host:1"};
    EXPECT_THAT(line_for(new_version), EndsWith("uuid 1280 --join host:1"));
}

TEST_F(GameCommand, ALoaderOverAnOldVersionStillGetsAClassPath)
{
    // The loader's "jvm" list has no "-cp", so the class path is put before it. "x" still comes
    // from the old string, as there is no "game" list.
    EXPECT_THAT(line_for(R"({"id":"f","mainClass":"Knot","minecraftArguments":"x","arguments":{"jvm":["-Dloader"]}})"),
                EndsWith("-cp /s/a.jar:/s/b.jar -Dloader Knot x"));
}

TEST_F(GameCommand, AnOldVersionJoinsAServerButOpensNoWorld)
{
    // Port 25565 stands in for a missing port and for one out of range, such as 99999. A bare
    // "::1" is a host as a whole and must not be split at its last colon.
    const std::pair<const char*, const char*> cases[] = {
        {" host:25570 ", "host --port 25570"}, {"host", "host --port 25565"}, {"host:99999", "host --port 25565"},
        {"[::1]:2000", "::1 --port 2000"},     {"::1", "::1 --port 25565"},
    };
    for (const auto& [address, args] : cases) {
        request.quick_play = Multiplayer{address};
        EXPECT_THAT(line_for(old_version), EndsWith(std::string("--server ") + args));
    }
    request.quick_play = Singleplayer{"World"};
    EXPECT_THAT(line_for(old_version), Not(HasSubstr("World")));
}

TEST_F(GameCommand, PlaceholdersWithoutAValueStayAndAreNamedOnce)
{
    // "${b" has no closing brace within its argument, so it is plain text and not reported. "${}"
    // and "${odd}" each occur twice but are listed once.
    EXPECT_THAT(line_for(R"({"id":"x","mainClass":"M","minecraftArguments":"${} ${auth_uuid}${odd} a${b ${odd}${}"})"),
                EndsWith("M ${} uuid${odd} a${b ${odd}${}"));
    EXPECT_THAT(test::must(build_game_command(request)).unknown_placeholders, testing::ElementsAre("", "odd"));
}

TEST_F(GameCommand, NeedsAMainClass)
{
    // Nothing has been parsed here, so the plan's version still has an empty main class.
    EXPECT_FAILS(build_game_command(request), ErrorCode::parse, "no mainClass");
}

} // namespace
} // namespace q7::launch
