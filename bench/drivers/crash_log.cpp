// bench-crash_log <log>: the median of 9 runs of what the launcher does with a crashed run's log, diagnosing it with
// the built-in rules and redacting it, in milliseconds.

#include "q7-base/record.hpp"
#include "q7-diag/crash_files.hpp"
#include "q7-diag/matching.hpp"
#include "q7-diag/redact.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace q7 {
namespace {

struct Runs {
    double milliseconds = 0;
    /// Of the last run: the share of the rules.
    double matching_milliseconds = 0;
    std::string rule;
    std::uint64_t redacted_bytes = 0;
};
Q7_RECORD(Runs, milliseconds, matching_milliseconds, rule, redacted_bytes);

int run(const fs::path& log)
{
    const auto rules = diag::build_crash_rules(diag::builtin_rules_document()).value();
    const auto text = diag::read_crash_log(log).value();
    std::vector<double> times;
    Runs runs;
    for (int n = 0; n < 9; ++n) {
        const auto started = std::chrono::steady_clock::now();
        const auto diagnosis = diag::match_crash_rules(rules, {{"latest.log", text}}, true);
        runs.matching_milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const auto redacted = diag::Redactor::from_system().redact_log(text);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        runs.rule = diagnosis ? diagnosis->rule_id : "";
        runs.redacted_bytes = redacted.size();
    }
    std::ranges::sort(times);
    runs.milliseconds = times[times.size() / 2];
    std::puts(json::compact(runs).c_str());
    return 0;
}

} // namespace
} // namespace q7

int main(int argc, char** argv)
{
    return argc == 2 ? q7::run(argv[1]) : 2;
}
