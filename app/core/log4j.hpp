#pragma once

#include "q7-base/record.hpp"

namespace q7::app {

enum class LogLevel { info, warn, error, debug };
Q7_ENUM(LogLevel, info, warn, error, debug);

/// One line of a game's output, as it is shown.
struct LogLine {
    LogLevel level = LogLevel::info;
    std::string text;
};
Q7_RECORD(LogLine, level, text);

/// The level of a line that is not part of a log4j event.
LogLevel plain_line_level(std::string_view line);

/// Turns a game's output, log4j XML events mixed with plain text, into lines to show. No input is an error.
class Log4jParser {
public:
    /// Takes the next line of output, and appends to `shown` the lines that it completes.
    void feed(std::string_view line, std::vector<LogLine>& shown);

private:
    struct Header {
        std::string time;
        std::string thread;
        LogLevel level = LogLevel::info;
    };
    enum class Element { none, message, throwable };

    static Header read_header(std::string_view tag);
    void open_element(Element element, std::string_view content, std::vector<LogLine>& shown);
    void continue_element(std::string_view content, std::string_view end, std::vector<LogLine>& shown);

    std::optional<Header> event_;
    Element open_ = Element::none;
    std::string content_; ///< Of the open element, so far.
};

} // namespace q7::app
