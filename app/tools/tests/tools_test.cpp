/*
 * Checks how tool labels are built, how catalog data is read and written, which head command is
 * chosen, and what tool commands answer to different windows. The first tests call the functions
 * directly. Those on `ToolWindows` send commands through `invoke` under a window label of their
 * choice, because the answer depends on which window asks.
 */
#include "app/tests/test_app.hpp"
#include "app/tools/heads.hpp"
#include "app/tools/tool_catalog.hpp"
#include "app/tools/tool_labels.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

TEST(ToolLabels, KeepLettersDigitsAndDashesOfTheFirstSixtyCharacters)
{
    EXPECT_EQ(tool_window_label("banner gen", true), "tool-banner_gen");
    EXPECT_EQ(tool_window_label("banner gen", false), "toolx-banner_gen");
    EXPECT_EQ(tool_window_label("a b/c", true), "tool-a_b_c");
    // The two bytes of "é" become one "_" and the colon becomes another, hence the double
    // underscore.
    EXPECT_EQ(tool_window_label("no-t\u00e9:s", true), "tool-no-t__s");
    // The limit of 60 applies to the id; the prefix comes on top of it.
    EXPECT_EQ(tool_window_label(std::string(70, 'x'), true), "tool-" + std::string(60, 'x'));
}

TEST(ToolCatalog, ListsWhatSavesAndWhatIsFramed)
{
    // The two flags are independent, and the match on `frame` is exact: "OK" does not count as
    // "ok".
    for (const auto& [save, frame, save_ready, embeddable] : {std::tuple{"world", "ok", true, true},
                                                              {"planned", "OK", false, false},
                                                              {"none", "", false, false},
                                                              {"", "ok", false, true}}) {
        const auto view = tool_view({.save = save, .frame = frame});
        EXPECT_EQ(view.save_ready, save_ready) << save;
        EXPECT_EQ(view.embeddable, embeddable) << frame;
    }
    const auto made = tool_from_url("x", "https://banners.korvane.invalid/make?a=1");
    EXPECT_EQ(made.title, "banners.korvane.invalid");
    EXPECT_EQ(made.sub, "banners");
    EXPECT_EQ(made.frame, "ok");
    EXPECT_EQ(made.save, "planned");
    EXPECT_EQ(made.embed_url, "https://banners.korvane.invalid/make?a=1");
}

TEST(ToolCatalog, WritesTheSaveProtocolsMapsInKeyOrder)
{
    // The input has "world" before "song" and "mod", so the output shows the sorting. It also
    // shows that the unknown key "x" is dropped and that absent fields are written with their
    // defaults.
    const auto list = test::must(json::parse<ToolsList>(
        R"({"tools":[],"protocol":{"kinds":{"world":[".zip"],"song":[]},"max_bytes":{"world":9,"mod":1},"x":1}})",
        "t"));
    EXPECT_EQ(json::compact(list.protocol),
              R"({"name":"","version":0,"kinds":{"song":[],"world":[".zip"]},)"
              R"("max_bytes":{"mod":1,"world":9},"trusted_origins":[],"embed_param":""})");
}

TEST(Heads, TakeTheCatalogsChoiceElseTheCurrentForm)
{
    const std::string give = "/give @p minecraft:player_head";
    const auto command_of = [](std::optional<std::string> chosen, std::map<std::string, std::string> forms) {
        return head_command({.commands = std::move(forms), .command = std::move(chosen)});
    };
    EXPECT_EQ(command_of(give, {}).value_or(""), give);
    // "say hi" is not accepted as a head command, so the listed form is used instead.
    EXPECT_EQ(command_of("say hi", {{"1.20.5+", give}}).value_or(""), give);
    // The trailing line break alone makes this form unusable, and there is no other to fall back
    // to.
    EXPECT_EQ(command_of(std::nullopt, {{"1.20.5+", give + "\n"}}).error().reason(), "hubNotFound");
    // The filler is shortened by the length of `give`, which is then put in front, so the whole
    // command is 32769 characters long.
    EXPECT_EQ(command_of(std::string(32769 - give.size(), 'a').insert(0, give), {}).error().reason(), "hubNotFound");
    // The command itself is good here; its 21-character version label is what rules it out.
    EXPECT_EQ(command_of(std::nullopt, {{std::string(21, 'v'), give}}).error().reason(), "hubNotFound");
}

class ToolWindows : public TestApp {
protected:
    // Sends a command as if from `window`. A failed reply is read back as an `ErrorInfo`; if it
    // cannot be read as one, its raw text becomes the message of a parse error, so the test output
    // still shows it.
    Result<json::Value> call_from(std::string window, std::string command, const json::Value& args = {})
    {
        const auto reply = invoke({std::move(command), std::move(window), json::compact(args)});
        if (reply.ok) {
            return json::parse(reply.json, "reply");
        }
        return std::unexpected(
            json::parse<ErrorInfo>(reply.json, "reply").value_or(ErrorInfo(ErrorCode::parse, reply.json)));
    }
};

TEST_F(ToolWindows, AWindowThatFailsToOpenIsNotLeftListed)
{
    json::Value args;
    args.set("id", "banner");
    args.set("url", "https://banners.korvane.invalid/make");
    EXPECT_EQ(call("tool_open", args).error().reason(), "toolWindow");
    // "tool-banner" is the label of the framed tool "banner". An entry left behind by the failed
    // opening would make this window pass as a tool window.
    EXPECT_EQ(call_from("tool-banner", "tool_session").error().message, "not a tool window");

    args.set("url", "https://example.com/make");
    EXPECT_EQ(call("tool_open", args).error().reason(), "toolNotFound");
}

TEST_F(ToolWindows, OnlyFramedToolWindowsGetTicketsAndSizes)
{
    json::Value ticket;
    ticket.set("login", false);
    json::Value probe;
    probe.set("url", "https://cdn.korvane.invalid/x.zip");
    EXPECT_EQ(call("tool_web_ticket", ticket).error().reason(), "save_rejected");
    EXPECT_EQ(call("tool_probe_size", probe).error().reason(), "save_rejected");
    // From a framed tool's label the same command gets past the window check and stops at the
    // missing account instead.
    EXPECT_EQ(call_from("tool-a", "tool_web_ticket", ticket).value_or(nullptr)["reason"].text(), "no_account");
    EXPECT_THAT(call_from("tool-a", "tool_web_ticket").error().message,
                testing::HasSubstr("command tool_web_ticket missing required key login"));
    probe.set("url", "https://example.com/x.zip");
    EXPECT_EQ(call_from("tool-a", "tool_probe_size", probe).error().message, "download link is not on Korvane");
    // A page shown directly reaches no command at all, and a framed one only those opened to tools.
    EXPECT_FALSE(call_from("toolx-a", "tool_session"));
    EXPECT_FALSE(call_from("tool-a", "set_settings"));
}

} // namespace
} // namespace q7::app
