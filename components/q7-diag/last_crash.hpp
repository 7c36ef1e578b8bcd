#pragma once

#include "q7-base/record.hpp"
#include "q7-base/time.hpp"
#include "q7-diag/diagnosis.hpp"
#include "q7-model/paths.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The record of an instance's last crashed run, which the front end shows for as long as it exists. An `id` that came
// from outside must have been checked. Writers exclude each other, so none undoes what another has just set.

namespace q7::diag {

/// A known crash that resembles this one.
struct Similar {
    /// "local" for a crash rule, "hub" for the catalog's matcher.
    std::string source;
    std::string id;
    std::string title;
    std::string url;
    std::vector<std::string> steps;
    std::optional<std::string> family;
    std::string evidence;
    /// From 0 to 100.
    std::optional<std::uint32_t> score;
};
Q7_RECORD_WITH(Similar, (from_array), source, id, title, url, (steps, defaulted), family, (evidence, defaulted), score);

/// What the report service knows of a crash.
struct KnownIssue {
    std::optional<std::string> title;
    std::optional<std::string> status;
    std::optional<std::string> fixed_in;
    std::optional<std::string> url;
    std::optional<std::string> workaround;
};
Q7_RECORD_WITH(KnownIssue, (from_array), title, status, (fixed_in, alias("fixed_in")), url, (workaround, omit_absent));

constexpr bool is_unset(bool flag)
{
    return !flag;
}

struct LastCrash {
    Timestamp at;
    std::optional<std::int32_t> exit_code;
    std::optional<Diagnosis> diagnosis;
    /// Paths of the launcher's log of the run, the game's crash report and the JVM's fatal-error log.
    std::optional<std::string> log_file;
    std::optional<std::string> crash_report;
    std::optional<std::string> hs_err;
    /// What the automatic fix changed, once it has run.
    std::optional<std::string> fixed;
    /// The crash report's id while it waits for the player's consent, while it waits to be sent, and once accepted.
    std::optional<std::string> pending_report;
    std::optional<std::string> queued_report;
    std::optional<std::string> report_id;
    std::optional<KnownIssue> known_issue;
    std::optional<Similar> similar;
    /// The catalog's matcher was asked, and is not asked again.
    bool similar_checked = false;
};
Q7_RECORD_WITH(LastCrash, (from_array), at, exit_code, diagnosis, log_file, crash_report, hs_err, fixed,
               (pending_report, omit_absent), (queued_report, omit_absent), (report_id, omit_absent),
               (known_issue, omit_absent), (similar, omit_absent), (similar_checked, defaulted, omit_if<is_unset>));

fs::path last_crash_path(const DataPaths& paths, std::string_view id);

/// Nothing when there is no record, or none that can be read.
std::optional<LastCrash> load_last_crash(const DataPaths& paths, std::string_view id);

Result<void> save_last_crash(const DataPaths& paths, std::string_view id, const LastCrash& crash);

/// Loads, changes and saves the record under the writers' lock, so that no writer undoes what another has set
/// meanwhile. `change` sees the record as it is now and says whether it changed it; without a record nothing happens.
Result<void> update_last_crash(const DataPaths& paths, std::string_view id,
                               const std::function<bool(LastCrash&)>& change);

/// The same for the record of the crash recorded `at`; a newer crash, or none, is left alone.
Result<void> change_last_crash(const DataPaths& paths, std::string_view id, Timestamp at,
                               const std::function<void(LastCrash&)>& change);

/// The same, which writes `copy` again when the record is gone.
Result<void> change_or_restore_last_crash(const DataPaths& paths, std::string_view id, const LastCrash& copy,
                                          const std::function<void(LastCrash&)>& change);

void remove_last_crash(const DataPaths& paths, std::string_view id);

/// "Some(1)" or "None": the form that errors and support texts give an exit code.
std::string exit_code_text(std::optional<std::int32_t> code);

} // namespace q7::diag
