/*
 * Converts between timestamps, Unix counts, RFC 3339 text and `strftime` output, and makes
 * deadlines from the steady clock. A timestamp is a 64-bit count of nanoseconds, so seconds from
 * outside are clamped in `from_unix_seconds` before they become one. Parsing goes from pattern to
 * calendar check to UTC, and adds the fraction last.
 */
#include "q7-base/time.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"

#include <fmt/chrono.h>

#include <algorithm>
#include <array>

namespace q7 {
namespace {

namespace chrono = std::chrono;

constexpr std::size_t nanosecond_digits = 9;

std::string format_calendar(const std::tm& calendar, const char* pattern)
{
    std::array<char, 256> buffer{};
    // `strftime` returns 0 when the text and its terminator do not fit, which gives an empty
    // string.
    return {buffer.data(), std::strftime(buffer.data(), buffer.size(), pattern, &calendar)};
}

std::string fraction_text(chrono::nanoseconds fraction)
{
    auto digits = fmt::format("{:09}", fraction.count());
    // Drops whole groups of three zeros: 250 ms is "250000000" and becomes ".250", and a zero
    // fraction disappears along with its point.
    while (digits.ends_with("000")) {
        digits.resize(digits.size() - 3);
    }
    return digits.empty() ? digits : "." + digits;
}

chrono::nanoseconds parse_fraction(std::string_view digits)
{
    auto padded = std::string(digits);
    // Pads or cuts to nanoseconds: "25" becomes 250000000, and digits after the ninth are dropped
    // without rounding.
    padded.resize(nanosecond_digits, '0');
    return chrono::nanoseconds(text::to_number<std::int64_t>(padded).value_or(0));
}

} // namespace

Timestamp now()
{
    return chrono::system_clock::now();
}

Deadline deadline_in(Duration wait)
{
    return Clock::now() + wait;
}

Duration elapsed_since(Clock::time_point start)
{
    return chrono::floor<Duration>(Clock::now() - start);
}

std::int64_t unix_seconds(Timestamp time)
{
    // Rounds towards the past, so half a second before 1970 is -1, and the fraction left over in
    // `to_rfc3339` stays positive.
    return chrono::floor<chrono::seconds>(time.time_since_epoch()).count();
}

std::int64_t unix_millis(Timestamp time)
{
    return chrono::floor<chrono::milliseconds>(time.time_since_epoch()).count();
}

Timestamp from_unix_seconds(std::int64_t seconds)
{
    // One second short of the type's range, so that a fraction can still be added.
    constexpr std::int64_t limit = chrono::floor<chrono::seconds>(chrono::nanoseconds::max()).count() - 1;
    // Clamping comes before the conversion, where multiplying by a billion could overflow.
    return Timestamp(chrono::seconds(std::clamp(seconds, -limit, limit)));
}

Timestamp from_unix_millis(std::int64_t millis)
{
    // Both parts carry the same sign, so they add up exactly: -1500 becomes -1 s and -500 ms.
    return from_unix_seconds(millis / std::milli::den) + chrono::milliseconds(millis % std::milli::den);
}

std::string to_rfc3339(Timestamp time)
{
    const auto fraction = time - chrono::floor<chrono::seconds>(time);
    return format_utc(time, "%Y-%m-%dT%H:%M:%S") + fraction_text(fraction) + "Z";
}

std::optional<Timestamp> parse_rfc3339(std::string_view text)
{
    static const Regex form(R"((\d{4})-(\d\d)-(\d\d)[Tt ]([01]\d|2[0-3]):([0-5]\d):([0-5]\d|60)(?:\.(\d+))?)"
                            R"((?:[Zz]|([+-])([01]\d|2[0-3]):([0-5]\d)))");
    // The values are the pattern's capture groups in order, so a group added there must be added
    // here.
    enum Group : std::size_t { year = 1, month, day, hour, minute, second, fraction, sign, offset_hour, offset_minute };

    const auto match = form.match(text);
    if (!match) {
        return std::nullopt;
    }
    const auto number = [&](Group group) { return text::to_number<int>((*match)[group]).value_or(0); };
    const auto date = chrono::year(number(year)) / number(month) / number(day);
    // The pattern checks only the digits of a date; this turns away February 30.
    if (!date.ok()) {
        return std::nullopt;
    }
    const auto offset = number(offset_hour) * 1h + number(offset_minute) * 1min;
    // A leap second rolls over: 23:59:60 becomes midnight of the next day.
    const auto local = chrono::sys_days(date) + number(hour) * 1h + number(minute) * 1min + number(second) * 1s;
    // Local time east of UTC is ahead, so 09:30+02:00 becomes 07:30.
    const auto utc = (*match)[sign] == "-" ? local + offset : local - offset;
    return from_unix_seconds(utc.time_since_epoch().count()) + parse_fraction((*match)[fraction]);
}

std::string format_utc(Timestamp time, const char* pattern)
{
    return format_calendar(fmt::gmtime(std::time_t{unix_seconds(time)}), pattern);
}

std::string format_local(Timestamp time, const char* pattern)
{
    return format_calendar(fmt::localtime(std::time_t{unix_seconds(time)}), pattern);
}

} // namespace q7
