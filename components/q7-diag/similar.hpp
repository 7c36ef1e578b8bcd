#pragma once

#include "q7-diag/crash_files.hpp"
#include "q7-diag/last_crash.hpp"
#include "q7-diag/rules.hpp"

namespace q7::diag {

/// When no rule of the launcher's own explained a crash: a downloaded rule that knows it, as a known crash with its
/// title, steps and help page.
std::optional<Similar> find_local_similar(const std::optional<Diagnosis>& diagnosis, const CrashRuleSet* rules,
                                          const std::vector<LogSource>& sources);

/// The telling lines of the logs, for the catalog's matcher: each line that names an exception, an error, a missing
/// mod and the like, with the two lines on either side of it. The crash report comes first, then the JVM's
/// fatal-error log, then the game's log; a line keeps its indent, is cut to 400 characters, ends in a line feed and is
/// written once, and the whole stays below `budget` bytes.
std::string extract_crash_evidence(const std::vector<LogSource>& sources, std::size_t budget);

/// Without control and direction characters, cut to `longest` characters, then trimmed.
std::string clean_line(std::string_view text, std::size_t longest);

/// An "https://" page on the maker's web domain or one of its subdomains, with nothing that could hide another host.
bool is_korvane_rule_url(std::string_view url);

} // namespace q7::diag
