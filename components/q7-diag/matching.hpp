#pragma once

#include "q7-diag/crash_files.hpp"
#include "q7-diag/diagnosis.hpp"
#include "q7-diag/rules.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace q7::diag {

/// The first rule that recognises the logs. After a run that does not count as a crash only rules marked
/// `exit_zero` are tried. Neither the explanation nor a fix argument keeps a placeholder that the logs gave no value
/// for: the explanation leaves it out, and the fix the whole argument.
std::optional<Diagnosis> match_crash_rules(const CrashRuleSet& rules, const std::vector<LogSource>& sources,
                                           bool crashed);

/// Replaces "{name}" by the value of each variable, taken in the order of their names; other braces stay.
std::string fill_placeholders(std::string_view text, const std::map<std::string, std::string>& vars);

} // namespace q7::diag
