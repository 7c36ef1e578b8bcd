/*
 * Feeds a parser one line at a time, as a game prints them, and compares all that it shows with
 * the expected lines. The sample mixes whole events, a stray message, plain text and stack traces.
 */
#include "app/core/log4j.hpp"
#include "q7-base/text.hpp"

#include <gtest/gtest.h>

namespace q7::app {
namespace {

TEST(Log4jParser, ShowsEventsAndPlainLines)
{
    constexpr std::string_view output = R"(<log4j:Event timestamp="0" level="FATAL" thread="a &quot;b&amp;quot;">
  <log4j:Message><![CDATA[one
two]]></log4j:Message>

  <log4j:Throwable><![CDATA[java.lang.Error

	at Main.main
]]></log4j:Throwable>
</log4j:Event>

<log4j:Event timestamp="-" level="TRACE">
<log4j:Message>bare</log4j:Message>
</log4j:Event>
<log4j:Message><![CDATA[stray]]>
</log4j:Message>
[main/WARN]: plain
  at Main.main
Caused by nothing
)";
    Log4jParser parser;
    std::vector<LogLine> shown;
    for (const auto line : text::lines(output)) {
        parser.feed(line, shown);
    }

    using enum LogLevel;
    // FATAL shows as error and TRACE as debug. Entities are decoded once, so `&amp;quot;` ends as
    // `&quot;`, and the zero timestamp is formatted locally to suit any time zone.
    const std::vector<LogLine> expected{
        {error, format_local({}, "[%H:%M:%S]") + " [a \"b&quot;/ERROR]: one\ntwo"},
        {error, "java.lang.Error"},
        {error, "\tat Main.main"},
        {info, ""},
        {debug, "[] [/DEBUG]: bare"},
        {info, "[] [/INFO]: stray"},
        {warn, "[main/WARN]: plain"},
        {error, "  at Main.main"},
        {info, "Caused by nothing"},
    };
    EXPECT_EQ(json::compact(shown), json::compact(expected));
}

} // namespace
} // namespace q7::app
