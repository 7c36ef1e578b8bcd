#include "app/instances/last_log.hpp"

#include "q7-base/text.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::ptrdiff_t max_lines = 5000;
constexpr std::string_view header_mark = "# ";
constexpr std::string_view stderr_mark = "[err] ";

std::optional<fs::path> newest_log(const fs::path& dir)
{
    auto logs = os::list_dir(dir).value_or(std::vector<os::DirEntry>());
    std::erase_if(logs, [](const os::DirEntry& entry) { return entry.path.extension() != ".log"; });
    const auto newest = std::ranges::max_element(logs, {}, [](const os::DirEntry& log) { return log.info.modified; });
    return newest == logs.end() ? std::nullopt : std::optional(newest->path);
}

std::vector<LogLine> shown_lines(std::string_view log)
{
    Log4jParser parser;
    std::vector<LogLine> shown;
    for (const auto line : text::lines(log)) {
        if (!shown.empty() || !line.starts_with(header_mark)) {
            parser.feed(text::strip_prefix(line, stderr_mark).value_or(line), shown);
        }
    }
    return shown;
}

} // namespace

Result<LastLog> read_log_tail(const DataPaths& paths, std::string_view id)
{
    const auto file = newest_log(paths.game_logs_dir(TRY(normalize_rel_path(id)).str()));
    if (!file) {
        return {};
    }
    auto lines = shown_lines(text::to_valid_utf8(TRY(os::read_file(*file))));
    const bool truncated = std::ssize(lines) > max_lines;
    if (truncated) {
        lines.erase(lines.begin(), lines.end() - max_lines);
    }
    return LastLog{file->native(), std::move(lines), truncated};
}

} // namespace q7::app
