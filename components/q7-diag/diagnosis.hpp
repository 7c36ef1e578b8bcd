#pragma once

#include "q7-base/record.hpp"

#include <map>
#include <optional>
#include <string>

namespace q7::diag {

/// A change to the instance that is expected to cure a crash.
struct Fix {
    std::string kind;
    std::map<std::string, std::string> args;

    bool operator==(const Fix&) const = default;
};
Q7_RECORD_WITH(Fix, (from_array), kind, args);

/// What a crash rule made of a run's logs.
struct Diagnosis {
    std::string rule_id;
    /// In English, for the player.
    std::string explain;
    std::optional<Fix> fix;
    /// The line that the rule matched, and the name of the log that holds it.
    std::string evidence;
    std::string source;
    std::map<std::string, std::string> vars;

    bool operator==(const Diagnosis&) const = default;
};
Q7_RECORD_WITH(Diagnosis, (from_array), rule_id, explain, fix, evidence, source, vars);

} // namespace q7::diag
