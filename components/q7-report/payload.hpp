#pragma once

#include "q7-base/record.hpp"
#include "q7-diag/crash_files.hpp"
#include "q7-diag/redact.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A crash or failure report as it goes to the report service: built from the facts of the failure, redacted, held
// within fixed limits, and given a fingerprint that stays the same for the same failure.

namespace q7::report {

struct ModRef {
    std::string id;
    std::optional<std::string> v;
};
Q7_RECORD_WITH(ModRef, (snake_case, from_array), id, (v, omit_absent));

struct CrashPayload {
    std::uint32_t schema = 1;
    std::string app_version;
    std::string os;
    std::optional<std::string> os_version;
    std::string arch;
    std::string channel;
    /// "game_crash", "launcher_error", "install_fail" or "update_fail".
    std::string kind;
    std::optional<std::string> mc;
    std::optional<std::string> loader;
    std::optional<std::string> loader_version;
    std::optional<std::string> java;
    std::optional<std::string> rule;
    std::optional<std::string> signature;
    std::optional<std::string> suspect_mod;
    std::vector<ModRef> mods;
    std::optional<std::uint32_t> ram_gb;
    std::optional<std::string> cpu_tier;
    std::optional<std::string> gpu_tier;
    std::string install_id;
    /// Base64 of a gzip member of the redacted log excerpt.
    std::optional<std::string> log_gz_b64;
    /// "once", or "always" when the player agreed to every report.
    std::string consent = "once";
};
Q7_RECORD_WITH(CrashPayload, (snake_case, from_array), schema, app_version, os, (os_version, omit_absent), arch,
               channel, kind, (mc, omit_absent), (loader, omit_absent), (loader_version, omit_absent),
               (java, omit_absent), (rule, omit_absent), (signature, omit_absent), (suspect_mod, omit_absent),
               (mods, defaulted, omit_empty), (ram_gb, omit_absent), (cpu_tier, omit_absent), (gpu_tier, omit_absent),
               install_id, (log_gz_b64, omit_absent), consent);

/// A finished report: its payload, the log excerpt that the payload carries compressed, and its fingerprint.
struct Built {
    CrashPayload payload;
    std::string log;
    std::string fingerprint;
};
Q7_RECORD_WITH(Built, (snake_case, from_array), payload, log, fingerprint);

/// What every report says of this machine and this launcher.
struct MachineFacts {
    std::string app_version;
    std::string os;
    std::optional<std::string> os_version;
    std::string arch;
    std::string channel;
    std::string install_id;
    std::optional<std::uint32_t> ram_gb;
    std::optional<std::string> cpu_tier;
    std::optional<std::string> gpu_tier;
};

struct GameCrashFacts {
    std::string mc;
    /// The instance's loader kind in lower case.
    std::string loader;
    std::vector<ModRef> mods;
    std::vector<diag::LogSource> logs;
    std::optional<std::string> loader_version;
    std::optional<std::string> rule;
    std::optional<std::string> suspect;
    std::optional<std::int32_t> exit_code;
};

struct LauncherErrorFacts {
    /// The wanted kind; any but "install_fail" and "update_fail" reports as "launcher_error".
    std::string label;
    std::string message;
    std::string log;
    std::optional<std::string> mc;
    std::optional<std::string> loader;
};

CrashPayload new_crash_payload(const MachineFacts& machine, std::string kind);
Built build_game_crash_payload(const MachineFacts& machine, const GameCrashFacts& facts, const diag::Redactor& redactor,
                               bool include_log);
Built build_launcher_error_payload(const MachineFacts& machine, const LauncherErrorFacts& facts,
                                   const diag::Redactor& redactor);

/// The mods of a game folder as reports name them: at most 500, from at most 800 jars.
std::vector<ModRef> list_report_mods(const fs::path& game_dir);
/// "vanilla", "fabric", "quilt", "forge", "neoforge", "legacyforge" (Forge before 1.13) or "other".
std::string report_loader_label(std::string_view loader, std::string_view mc);

/// Drops or cuts whatever breaks the service's limits.
void sanitize_payload(CrashPayload& payload);
/// 32 hexadecimal digits; the same failure gives the same fingerprint whatever the addresses and line numbers.
std::string crash_fingerprint(std::string_view kind, const std::optional<std::string>& rule, std::string_view signature,
                              const std::optional<std::string>& suspect);

/// Indented, keys sorted, with the compressed log replaced by a note of its length.
std::string payload_preview_json(const CrashPayload& payload);

// The excerpts of a run's logs that a report carries.

/// The four logs in a fixed order, each cut to its tail, under a header line each.
std::string bundle_report_logs(const std::vector<diag::LogSource>& logs);
struct CompressedTail {
    std::string base64;
    std::string tail;
};
/// The longest tail, within 3.8 MB, whose gzip fits `limit`, shrunk by thirds down to 4 KiB.
CompressedTail compress_log_tail(std::string_view text, std::size_t limit);
/// One gzip member at level 6; empty when compression fails.
std::string gzip_bytes(std::string_view bytes);
/// What names the failure: the crash report's exception, the fatal-error header, the last exception or error lines
/// of the logs, else the exit code. Never empty.
std::string crash_signature_text(const std::vector<diag::LogSource>& logs, std::optional<std::int32_t> exit_code);
/// The exception at `index` with its stack and causes, at most 40 frames.
std::string exception_block(const std::vector<std::string_view>& lines, std::size_t index);
bool is_error_line(std::string_view line);
std::optional<std::string> java_version_from_logs(const std::vector<diag::LogSource>& logs);

} // namespace q7::report
