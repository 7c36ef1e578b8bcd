#pragma once

// Which OpenGL the machine offers, and which a game version needs. The graphics driver is never loaded for this into
// the launcher's own process: a second start of the program asks it, and prints one line.

#include "q7-base/record.hpp"

#include <stop_token>

namespace q7::perf {

inline constexpr std::string_view gl_probe_switch = "--q7-gl-probe";
inline constexpr Duration gl_probe_limit = 10s;

/// Major and minor.
using GlVersion = std::pair<std::uint32_t, std::uint32_t>;

struct GlInfo {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    /// These three are the driver's own texts.
    std::string version;
    std::string renderer;
    std::string vendor;
    /// "glx" or "egl"
    std::string source;
};
Q7_RECORD(GlInfo, major, minor, version, renderer, vendor, source);

struct GlWarning {
    /// Both as "3.2".
    std::string have;
    std::string need;
    std::string renderer;
    /// A game version that would run.
    std::optional<std::string> suggest;
};
Q7_RECORD(GlWarning, have, need, renderer, suggest);

/// The probe's process: when `arguments` hold its switch, prints the `GlInfo` or "null" and returns true.
bool gl_probe_mode(std::span<const std::string> arguments);

/// Starts `executable` as the probe. Every failure, a hang among them, is the absence of information.
std::optional<GlInfo> run_gl_probe(const fs::path& executable, const std::stop_token& stop,
                                   Duration limit = gl_probe_limit);

/// The first two numbers of a driver's version text.
std::optional<GlVersion> parse_gl_version(std::string_view text);

GlVersion required_gl_version(std::string_view mc);

/// A warning when the machine is known to offer less than the game version `mc` needs.
std::optional<GlWarning> check_gl_requirement(const std::optional<GlInfo>& gl, std::string_view mc);

} // namespace q7::perf
