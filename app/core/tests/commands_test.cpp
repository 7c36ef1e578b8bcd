/*
 * Checks how a call from a window becomes a reply, by sending invocations through a small table of
 * three commands. One command takes named arguments, one the raw invocation and one nothing, so
 * that each way of binding a function is covered. Each case gives the exact JSON expected.
 */
#include "app/tests/test_app.hpp"

namespace q7::app {
namespace {

// Gives a case each for a value, a reported error and an exception; "a" with 2 times becomes
// "a!!".
Result<std::string> greet(AppState&, std::string_view name, std::optional<std::uint32_t> times)
{
    if (name.empty()) {
        return ErrorInfo(ErrorCode::not_found, "nobody").with_detail("reason", "empty");
    }
    if (name == "bug") {
        throw std::logic_error("oops");
    }
    return std::string(name) + std::string(times.value_or(0), '!');
}

std::size_t measure(AppState&, const Invocation& invocation)
{
    return invocation.body.size();
}

void nothing() {}

const Commands& table()
{
    static const Commands commands = [] {
        Commands made;
        made.async("greet", greet, {"name", "times"});
        // Being open to tools lets "tool-1" call it; "nothing" lacks this and is answered as not
        // found there, as is "measure" from "toolx-1".
        made.async("measure", measure).open_to_tools();
        made.sync("nothing", nothing);
        return made;
    }();
    return commands;
}

using Dispatch = TestApp;

TEST_F(Dispatch, AnswersEveryCall)
{
    // An error from the command itself replies with an object, while an unknown command or a bad
    // argument replies with a bare string. With both arguments wrong, the first one, `name`, is
    // the one reported.
    const struct {
        Invocation invocation;
        bool ok;
        std::string json;
    } cases[] = {
        {{"greet", "main", R"({"name":"a","times":2,"other":1})"}, true, R"("a!!")"},
        {{"greet", "main", R"({"name":"a","times":null})"}, true, R"("a")"},
        {{"nothing", "main", ""}, true, "null"},
        {{"measure", "tool-1", "abc", true}, true, "3"},
        {{"greet", "main", R"({"name":""})"},
         false,
         R"({"code":"notFound","context":{"reason":"empty"},"message":"nobody"})"},
        {{"greet", "main", R"({"name":"bug"})"},
         false,
         R"({"code":"other","context":{},"message":"internal error: oops"})"},
        {{"greet", "main", "{}"},
         false,
         R"("invalid args `name` for command `greet`: command greet missing required key name")"},
        {{"greet", "main", R"({"name":5,"times":-1})"},
         false,
         R"("invalid args `name` for command `greet`: invalid type: integer `5`, expected a string")"},
        {{"greet", "main", "abc", true},
         false,
         R"("invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call used a bytes payload")"},
        {{"Greet", "main", "{}"}, false, R"("Command Greet not found")"},
        {{"nothing", "tool-1", "{}"}, false, R"("Command nothing not found")"},
        {{"measure", "toolx-1", "{}"}, false, R"("Command measure not found")"},
    };
    for (const auto& [invocation, ok, json] : cases) {
        const auto reply = invoke(invocation, table());
        EXPECT_EQ(reply.json, json);
        EXPECT_EQ(reply.ok, ok) << json;
    }
}

} // namespace
} // namespace q7::app
