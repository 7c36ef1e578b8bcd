#pragma once

#include "q7-diag/rules.hpp"

namespace q7::app {

class AppState;

/// The built-in rules, built on first need and kept for the life of the launcher; an empty set when they can't be
/// built.
const diag::CrashRuleSet& builtin_crash_rules(AppState& app);

/// The downloaded rules, loaded on first need and kept until `invalidate_crash_rules`; nothing without any.
diag::SharedRules crash_rules(AppState& app);
void invalidate_crash_rules(AppState& app);

/// Once, `Q7_CRASH_RULES_DELAY_MS` (else 25 s) after start: fetches the maker's newer rules unless checked within a
/// day, keeping the cached ones when that fails, then loads them.
void start_crash_rules_refresh(AppState& app);

} // namespace q7::app
