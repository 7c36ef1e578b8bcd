/*
 * Turns a game's output, fed line by line, into levelled lines to show. An event's opening tag
 * leaves its header in the parser, and the message that follows is printed with that header, while
 * a throwable becomes error lines. An element may run over several lines, so its text gathers
 * until its end is found. Lines must therefore arrive in order, with one parser for each stream.
 */
#include "app/core/log4j.hpp"

#include "q7-base/text.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

constexpr std::string_view cdata_start = "<![CDATA[";
constexpr std::string_view cdata_end = "]]>";

// The value between the quotes after the name, so `level="WARN"` gives WARN; empty when the
// attribute or its closing quote is missing.
std::string_view xml_attr(std::string_view tag, std::string_view name)
{
    const auto opened = text::split_once(tag, std::string(name) + "=\"");
    const auto closed = opened ? text::split_once(opened->second, "\"") : std::nullopt;
    return closed ? closed->first : std::string_view();
}

LogLevel level_named(std::string_view name)
{
    if (name == "ERROR" || name == "FATAL") {
        return LogLevel::error;
    }
    if (name == "DEBUG" || name == "TRACE") {
        return LogLevel::debug;
    }
    return name == "WARN" ? LogLevel::warn : LogLevel::info;
}

std::string clock_time(std::string_view unix_millis_text)
{
    const auto millis = text::to_number<std::int64_t>(unix_millis_text);
    // A number that does not come back unchanged from the conversion gives no time rather than a
    // wrong one.
    if (!millis || unix_millis(from_unix_millis(*millis)) != *millis) {
        return {};
    }
    return format_local(from_unix_millis(*millis), "%H:%M:%S");
}

} // namespace

LogLevel plain_line_level(std::string_view line)
{
    if (line.contains("/ERROR]") || line.contains("/FATAL]") || line.starts_with("Exception") ||
        line.starts_with("Caused by:") || text::trim_start(line).starts_with("at ")) {
        return LogLevel::error;
    }
    return line.contains("/WARN]") ? LogLevel::warn : LogLevel::info;
}

void Log4jParser::feed(std::string_view line, std::vector<LogLine>& shown)
{
    line = text::trim_end(line, "\r\n");
    const auto tag = text::trim_start(line);
    if (open_ != Element::none) {
        // Puts back the line break trimmed above, so that the text keeps its lines.
        content_ += '\n';
        continue_element(line, cdata_end, shown);
    } else if (tag.starts_with("<log4j:Event")) {
        event_ = read_header(tag);
    } else if (const auto message = text::strip_prefix(tag, "<log4j:Message>")) {
        open_element(Element::message, *message, shown);
    } else if (const auto throwable = text::strip_prefix(tag, "<log4j:Throwable>")) {
        open_element(Element::throwable, *throwable, shown);
    } else if (tag.starts_with("</log4j:Event>")) {
        event_.reset();
    } else if (!tag.starts_with("</log4j:") && !(tag.empty() && event_)) {
        shown.push_back({plain_line_level(line), std::string(line)});
    }
}

Log4jParser::Header Log4jParser::read_header(std::string_view tag)
{
    return {
        .time = clock_time(xml_attr(tag, "timestamp")),
        .thread = text::replace_all(text::replace_all(xml_attr(tag, "thread"), "&quot;", "\""), "&amp;", "&"),
        .level = level_named(xml_attr(tag, "level")),
    };
}

void Log4jParser::open_element(Element element, std::string_view content, std::vector<LogLine>& shown)
{
    open_ = element;
    content = text::strip_prefix(content, cdata_start).value_or(content);
    // A CDATA message that goes on past this line also counts as bare here; it stays open, and
    // `feed` then looks for `]]>`.
    const bool bare_message = element == Element::message && !content.contains(cdata_end);
    continue_element(content, bare_message ? "</log4j:Message>" : cdata_end, shown);
}

void Log4jParser::continue_element(std::string_view content, std::string_view end, std::vector<LogLine>& shown)
{
    const auto end_at = content.find(end);
    // Without an end, `end_at` is npos and the whole line is taken.
    content_ += content.substr(0, end_at);
    if (end_at == std::string_view::npos) {
        return;
    }
    if (open_ == Element::message) {
        // A message outside an event gets an empty time and thread, at level info.
        const auto [time, thread, level] = event_.value_or(Header());
        shown.push_back(
            {level, fmt::format("[{}] [{}/{}]: {}", time, thread, text::to_upper(enum_name(level)), content_)});
    } else {
        for (const auto frame : text::split_any(content_, "\n")) {
            shown.push_back({LogLevel::error, std::string(frame)});
        }
    }
    open_ = Element::none;
    content_.clear();
}

} // namespace q7::app
