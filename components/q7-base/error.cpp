/*
 * Makes errors from a code and a message, then hangs details on them through with_detail, which
 * ends in set_detail. to_string puts it all on one line.
 */
#include "q7-base/error.hpp"

#include "q7-base/record.hpp"
#include "q7-base/text.hpp"

#include <fmt/core.h>

namespace q7 {

ErrorInfo::ErrorInfo(ErrorCode kind, std::string text) : code(kind), message(std::move(text)) {}

ErrorInfo ErrorInfo::from_io(std::error_code error, const fs::path& path)
{
    // Comparing with std::errc matches by condition, so the platform's own error numbers are
    // recognised too.
    const auto kind = error == std::errc::no_such_file_or_directory ? ErrorCode::not_found : ErrorCode::io;
    return ErrorInfo(kind, fmt::format("{} (os error {})", error.message(), error.value())).with_detail("path", path);
}

ErrorInfo ErrorInfo::from_json(std::string text, std::string_view source)
{
    return ErrorInfo(ErrorCode::parse, std::move(text)).with_detail("source", source);
}

ErrorInfo ErrorInfo::refusal(std::string_view reason, std::string text)
{
    return ErrorInfo(ErrorCode::other, std::move(text)).with_detail("reason", reason);
}

ErrorInfo ErrorInfo::stopped()
{
    return {ErrorCode::other, "stopped"};
}

std::string_view ErrorInfo::detail(std::string_view key) const
{
    const auto found = context.find(std::string(key));
    // The view points into context and lasts only while that entry is unchanged. A detail stored
    // as empty text looks the same as a missing one.
    return found == context.end() ? std::string_view() : found->second;
}

std::string ErrorInfo::to_string() const
{
    auto line = fmt::format("[{}] {}", text::capitalized(enum_name(code)), message);
    // The map yields details sorted by key, so "path" is written before "reason" whatever the
    // order of adding.
    for (const auto& [key, value] : context) {
        line += fmt::format(" | {}={}", key, value);
    }
    return line;
}

void ErrorInfo::set_detail(std::string_view key, std::string_view value)
{
    context.insert_or_assign(std::string(key), text::to_valid_utf8(value));
}

} // namespace q7
