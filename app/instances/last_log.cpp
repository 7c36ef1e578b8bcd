#include "app/instances/last_log.hpp"

#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::ptrdiff_t max_lines = 5000;
/// Enough for the lines that are kept, as the game writes them: a log of hundreds of MiB is never read whole.
constexpr std::uint64_t tail_bytes = 4 * MiB;
constexpr std::string_view header_mark = "# ";
constexpr std::string_view stderr_mark = "[err] ";

std::optional<fs::path> newest_log(const fs::path& dir)
{
    auto logs = os::list_dir(dir).value_or(std::vector<os::DirEntry>());
    std::erase_if(logs, [](const os::DirEntry& entry) { return entry.path.extension() != ".log"; });
    const auto newest = std::ranges::max_element(logs, {}, [](const os::DirEntry& log) { return log.info.modified; });
    return newest == logs.end() ? std::nullopt : std::optional(newest->path);
}

/// The end of the file, from its first whole line; `cut` tells whether anything came before.
struct LogTail {
    std::string text;
    bool cut = false;
};

Result<LogTail> read_tail(const fs::path& file)
{
    // One byte more tells whether the file goes on before the tail.
    auto text = TRY(os::read_file_tail(file, tail_bytes + 1));
    if (text.size() <= tail_bytes) {
        return LogTail{std::move(text)};
    }
    const auto first_line = text.find('\n');
    text.erase(0, first_line == std::string::npos ? text.size() : first_line + 1);
    return LogTail{std::move(text), true};
}

std::vector<LogLine> shown_lines(std::string_view log, bool from_start)
{
    Log4jParser parser;
    std::vector<LogLine> shown;
    for (const auto line : text::lines(log)) {
        if (!from_start || !shown.empty() || !line.starts_with(header_mark)) {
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
    const auto tail = TRY(read_tail(*file));
    auto lines = shown_lines(text::to_valid_utf8(tail.text), !tail.cut);
    const bool too_many = std::ssize(lines) > max_lines;
    if (too_many) {
        lines.erase(lines.begin(), lines.end() - max_lines);
    }
    const bool truncated = tail.cut || too_many;
    return LastLog{file->native(), std::move(lines), truncated};
}

} // namespace q7::app
