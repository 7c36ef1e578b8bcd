/*
 * Decides whether the machine's OpenGL is enough for a game version. `run_gl_probe` starts the
 * program again with the probe switch, and in that process `gl_probe_mode` asks the driver and
 * prints the best context as JSON, which the parent parses back. `check_gl_requirement` then
 * compares that result with what the game version's name implies.
 */
#include "q7-perf/gl.hpp"

#include "q7-base/text.hpp"
#include "q7-os/opengl.hpp"
#include "q7-os/process.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::perf {
namespace {

constexpr std::string_view digits = "0123456789";

// `GlVersion` is a pair, so versions compare by major number first: 3.1 is below 3.2, and 4.0 is
// above it.
constexpr GlVersion legacy_gl{2, 0};
constexpr GlVersion core_gl{3, 2};
// Has to stay a version for which `needs_core_gl` is false, or the suggestion would not run
// either.
constexpr std::string_view last_legacy_game = "1.16";

/// Where `core_gl` begins in each way of naming game versions: "1.17", "21w03a" and "26.1".
constexpr std::uint32_t first_core_minor = 17;
constexpr std::uint32_t first_core_snapshot_year = 21;
constexpr std::uint32_t last_snapshot_year = 99;
constexpr std::uint32_t first_year_version = 20;

std::uint32_t number_or_zero(std::string_view text)
{
    return text::to_number<std::uint32_t>(text).value_or(0);
}

std::string_view leading_digits(std::string_view text)
{
    return text.substr(0, text.find_first_not_of(digits));
}

// The order of the tests matters: "1.21.4" is settled by its 21, "21w03a" by its year and "26.1"
// by the 26 before the dot. A name without a usable number counts as 0 and so as legacy.
bool needs_core_gl(std::string_view mc)
{
    if (const auto minor = text::strip_prefix(mc, "1.")) {
        return number_or_zero(leading_digits(*minor)) >= first_core_minor;
    }
    if (const auto snapshot = text::split_once(mc, "w")) {
        const auto year = number_or_zero(snapshot->first);
        return year >= first_core_snapshot_year && year <= last_snapshot_year;
    }
    return number_or_zero(mc.substr(0, mc.find('.'))) >= first_year_version;
}

GlVersion version_of(const GlInfo& gl)
{
    return {gl.major, gl.minor};
}

std::string dotted(GlVersion version)
{
    return fmt::format("{}.{}", version.first, version.second);
}

/// A legacy context may offer less than a core one of the same driver: the higher counts.
std::optional<GlInfo> probe_gl()
{
    const auto tidy = [](std::string_view said) { return text::to_valid_utf8(text::trim(said)); };
    std::optional<GlInfo> best;
    for (const auto& context : os::query_opengl()) {
        const auto version = parse_gl_version(context.version);
        // Strictly greater, so of two contexts with equal versions the first one stays.
        if (version && (!best || *version > version_of(*best))) {
            best = GlInfo{version->first,         version->second,      tidy(context.version),
                          tidy(context.renderer), tidy(context.vendor), std::string(context.source)};
        }
    }
    return best;
}

} // namespace

bool gl_probe_mode(std::span<const std::string> arguments)
{
    if (std::ranges::find(arguments, gl_probe_switch) == arguments.end()) {
        return false;
    }
    fmt::print("{}\n", json::compact(probe_gl()));
    // Before the driver's own exit handlers get their chance to crash.
    std::ignore = std::fflush(stdout);
    return true;
}

std::optional<GlInfo> run_gl_probe(const fs::path& executable, const std::stop_token& stop, Duration limit)
{
    const auto probe = os::run({executable, {std::string(gl_probe_switch)}}, os::Wait::at_most(limit, stop));
    // A failed parse and a printed "null" both end as `std::nullopt`.
    return probe ? json::parse<std::optional<GlInfo>>(probe->out, gl_probe_switch).value_or(std::nullopt)
                 : std::nullopt;
}

std::optional<GlVersion> parse_gl_version(std::string_view text)
{
    // "OpenGL ES 3.2 Mesa" is cut to "3.2 Mesa", giving 3 and then 2. Without a digit the search
    // gives `npos`, which `std::min` turns into the whole length, so the text becomes empty and
    // has no major number.
    text.remove_prefix(std::min(text.find_first_of(digits), text.size()));
    const auto major_digits = leading_digits(text);
    const auto major = text::to_number<std::uint32_t>(major_digits);
    if (!major) {
        return std::nullopt;
    }
    // Drops the major number and the character after it; for a bare "4" nothing is left and the
    // minor number is 0.
    text.remove_prefix(std::min(major_digits.size() + 1, text.size()));
    return GlVersion(*major, number_or_zero(leading_digits(text)));
}

GlVersion required_gl_version(std::string_view mc)
{
    return needs_core_gl(text::trim(mc)) ? core_gl : legacy_gl;
}

std::optional<GlWarning> check_gl_requirement(const std::optional<GlInfo>& gl, std::string_view mc)
{
    const auto need = required_gl_version(mc);
    if (!gl || version_of(*gl) >= need) {
        return std::nullopt;
    }
    GlWarning warning{.have = dotted(version_of(*gl)), .need = dotted(need), .renderer = gl->renderer};
    // With 2.1 against a needed 3.2 the older game is suggested; with 1.4 even that would not
    // start, so `suggest` stays empty.
    if (version_of(*gl) >= legacy_gl) {
        warning.suggest = last_legacy_game;
    }
    return warning;
}

} // namespace q7::perf
