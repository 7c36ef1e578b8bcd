/*
 * Predicts how long a bisect will take, before one is started. The number of rounds comes from the
 * mod graph of the instance, and the length of a round from the newest launch log that shows a
 * believable start-up time. That time is the distance between the moment in the log's file name
 * and the moment the log reports the sound engine. When no log gives one, a fixed length per round
 * is used.
 */
#include "q7-diag/bisect_estimate.hpp"

#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-diag/bisect.hpp"
#include "q7-diag/bisect_search.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

namespace q7::diag {

namespace {

/// Where a log tells its start-up: the game is on its title screen long before a log grows this large.
constexpr std::uint64_t startup_head_bytes = 8 * MiB;

// Reads the number at the front and ignores what follows, so `1700000000000">` gives the number
// before the quote. The plus sign is cut off because `from_chars` does not accept one. No digits,
// a lone sign or a value too large for 64 bits gives nothing.
std::optional<std::int64_t> leading_integer(std::string_view text)
{
    std::size_t end = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    std::int64_t value = 0;
    const auto digits = text.substr(text.starts_with('+') ? 1 : 0, end - (text.starts_with('+') ? 1 : 0));
    const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && ptr == digits.data() + digits.size() ? std::optional(value) : std::nullopt;
}

std::optional<std::tm> parse_local(std::string_view text, const char* pattern)
{
    std::tm time{};
    const std::string copy(text);
    const char* end = strptime(copy.c_str(), pattern, &time);
    // The pattern must use up the whole text, so a file name with anything after the time is
    // refused.
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    // Leaves it to `mktime` to work out whether daylight saving time applied at that moment.
    time.tm_isdst = -1;
    return time;
}

std::optional<double> startup_of(const std::string& name, const std::string& log)
{
    // Cutting four characters relies on the caller passing only names that end in ".log".
    const auto started = parse_local(name.substr(0, name.size() - 4), "%Y%m%d-%H%M%S");
    const auto up = log.find("Sound engine started");
    if (!started || up == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view before = std::string_view(log).substr(0, up);
    std::optional<double> secs;
    // The last timestamp before the marker belongs to the event that holds it. It counts
    // milliseconds since the epoch, so the local time from the file name has to go through
    // `mktime` before the two can be subtracted.
    if (const auto at = before.rfind("timestamp=\""); at != std::string_view::npos) {
        auto copy = *started;
        const auto millis = leading_integer(before.substr(at + 11));
        if (!millis) {
            return std::nullopt;
        }
        secs = static_cast<double>(*millis - (static_cast<std::int64_t>(std::mktime(&copy)) * 1000)) / 1000.0;
    } else {
        const auto line_start = before.rfind('\n');
        const std::string_view line =
            std::string_view(log).substr(line_start == std::string_view::npos ? 0 : line_start + 1);
        const auto bracket = line.find('[');
        const auto clock =
            bracket == std::string_view::npos ? std::nullopt : parse_local(line.substr(bracket + 1, 8), "%H:%M:%S");
        if (!clock || line.size() < bracket + 9) {
            return std::nullopt;
        }
        const auto of_day = [](const std::tm& time) { return time.tm_hour * 3600 + time.tm_min * 60 + time.tm_sec; };
        auto diff = of_day(*clock) - of_day(*started);
        // A negative difference means midnight passed during the start. From 23:59:50 to 00:00:20
        // is 20 - 86390 = -86370, and adding a day gives 30 seconds.
        secs = diff < 0 ? diff + 86'400 : diff;
    }
    if (*secs < 0.5 || *secs >= 900.0) {
        return std::nullopt;
    }
    return std::round(*secs * 10) / 10;
}

} // namespace

std::optional<double> newest_startup_secs(const fs::path& launch_logs_dir)
{
    std::vector<std::string> logs;
    for (auto& name : list_dir_names(launch_logs_dir)) {
        if (name.ends_with(".log")) {
            logs.push_back(std::move(name));
        }
    }
    // The names begin with date and time, so sorting by name puts the newest last. With 25 logs,
    // indexes 24 down to 15 are tried, and the first that gives a time ends the search.
    const auto from = logs.size() > 10 ? logs.size() - 10 : 0;
    for (auto i = logs.size(); i > from; --i) {
        const auto& name = logs[i - 1];
        const auto text = os::read_file_head(launch_logs_dir / name, startup_head_bytes);
        if (const auto secs = text ? startup_of(name, text::to_valid_utf8(*text)) : std::nullopt) {
            return secs;
        }
    }
    return std::nullopt;
}

BisectEstimate estimate_bisect(const DataPaths& paths, std::string_view id)
{
    const auto graph = build_mod_graph(list_mod_nodes(instance_mods_dir(paths, id)));
    BisectEstimate estimate;
    estimate.mods = graph.nodes.size();
    estimate.candidates = bisect_candidates(graph).size();
    estimate.rounds = initial_bisect_estimate(estimate.candidates);
    estimate.startup_secs = newest_startup_secs(paths.game_logs_dir(id));
    // With 16 candidates there are 4 + 3 = 7 rounds. A start-up of 32 seconds makes 40 per round,
    // so 280 seconds in all, which is rounded up to 5 minutes.
    estimate.secs_per_round = estimate.startup_secs ? *estimate.startup_secs + 8.0 : 30.0;
    const auto minutes = std::ceil(estimate.rounds * estimate.secs_per_round / 60.0);
    // The clamp has to come before the cast, since converting a double that doesn't fit the
    // integer type is undefined.
    estimate.minutes = static_cast<std::uint32_t>(std::clamp(minutes, 1.0, 4'294'967'295.0));
    return estimate;
}

} // namespace q7::diag
