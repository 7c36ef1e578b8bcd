#pragma once

#include "q7-base/record.hpp"
#include "q7-base/time.hpp"
#include "q7-model/paths.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The mod bisect: it starts the game again and again with parts of the mods folder switched off, until it knows the
// mod whose presence makes the game crash. A mod is off when its file name ends in ".disabled"; the bisect only ever
// renames between the two names. Before the first round the folder is written down in `bisect-state.json`, so that a
// bisect cut short, even by the launcher's death, is undone later. An `id` that came from outside must have been
// checked.

namespace q7::diag {

struct BisectSnapshot {
    Timestamp at;
    /// Every entry of the mods folder, sorted.
    std::vector<std::string> names;
    /// The ".jar" files among them, the mods that were on.
    std::vector<std::string> enabled;
};
Q7_RECORD_WITH(BisectSnapshot, (from_array), at, names, enabled);

struct RoundInfo {
    std::uint32_t round = 0;
    std::uint32_t estimate = 0;
    std::uint64_t enabled = 0;
    std::uint64_t total = 0;
    /// "verify", "baseline", "search" or "library".
    std::string phase;
};
Q7_RECORD_WITH(RoundInfo, (from_array), round, estimate, enabled, total, phase);

struct RoundLog {
    RoundInfo info;
    bool crashed = false;
    double secs = 0;
    std::optional<std::string> why;
    /// The mods that were on, dependencies included.
    std::vector<std::string> on;
};
Q7_RECORD_WITH(RoundLog, (from_array), info, crashed, secs, why, on);

struct Culprit {
    std::string file;
    std::optional<std::string> name;
    std::vector<std::string> ids;
};
Q7_RECORD_WITH(Culprit, (from_array), file, name, ids);

enum class BisectOutcome { found, not_reproduced, not_mod_related, no_mods, cancelled };
Q7_ENUM(BisectOutcome, found, not_reproduced, not_mod_related, no_mods, cancelled);

struct BisectReport {
    BisectOutcome outcome = BisectOutcome::no_mods;
    std::vector<Culprit> culprits;
    /// What the culprits need and that is not guilty itself.
    std::vector<std::string> with_deps;
    std::uint64_t total_mods = 0;
    std::uint32_t rounds = 0;
    double secs = 0;
    std::vector<RoundLog> log;
    std::optional<bool> restored_identical;
    Timestamp at;
};
Q7_RECORD_WITH(BisectReport, (from_array), outcome, culprits, with_deps, total_mods, rounds, secs, log,
               restored_identical, at);

struct BisectStatus {
    std::optional<RoundInfo> running;
    std::optional<BisectReport> report;
    std::uint64_t mods = 0;
};
Q7_RECORD(BisectStatus, running, report, mods);

/// The progress of a running bisect: the instance and its latest round.
struct BisectEvent {
    std::string instance;
    std::uint32_t round = 0;
    std::uint32_t estimate = 0;
    std::uint64_t enabled = 0;
    std::uint64_t total = 0;
    std::string phase;
};
Q7_RECORD(BisectEvent, instance, round, estimate, enabled, total, phase);

struct SnapshotRestore {
    /// In the folder but not in the snapshot, then in the snapshot but not in the folder.
    std::vector<std::string> mismatched;
    std::uint64_t renamed = 0;
    bool identical = false;
};

fs::path bisect_state_path(const DataPaths& paths, std::string_view id);
fs::path bisect_result_path(const DataPaths& paths, std::string_view id);
fs::path instance_mods_dir(const DataPaths& paths, std::string_view id);

/// Every entry's name, sorted; an unreadable folder has none.
std::vector<std::string> list_dir_names(const fs::path& dir);

/// Puts back what an earlier bisect left switched off, then writes down the folder as it is.
Result<BisectSnapshot> write_bisect_snapshot(const DataPaths& paths, std::string_view id);
bool has_bisect_state(const DataPaths& paths, std::string_view id);
/// Switches the snapshot's mods on again. Once every rename has succeeded the state file is gone, even when the folder
/// has changed meanwhile: a state file that stays would switch mods on at every later start.
Result<SnapshotRestore> restore_bisect_snapshot(const DataPaths& paths, std::string_view id);

std::optional<BisectReport> read_bisect_report(const DataPaths& paths, std::string_view id);
void write_bisect_report(const DataPaths& paths, std::string_view id, const BisectReport& report);
void remove_bisect_report(const DataPaths& paths, std::string_view id);

/// Renames one mod file between its two names. Refused when the other name is taken.
Result<void> set_mod_file_enabled(const fs::path& mods_dir, std::string_view file, bool enabled);

} // namespace q7::diag
