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

/// One mod jar as the dependency graph sees it.
struct ModNode {
    /// Without any ".disabled".
    std::string file;
    /// Its own ids, its aliases and those of the jars nested in it; sorted, without repeats.
    std::vector<std::string> ids;
    /// Every id that it requires, sorted, without repeats.
    std::vector<std::string> deps;
    std::optional<std::string> name;
};

/// Never fails: a jar that cannot be read is a node with only its file name.
ModNode read_mod_node(const fs::path& jar);

struct BisectSnapshot {
    Timestamp at;
    /// Every entry of the mods folder, sorted.
    std::vector<std::string> names;
    /// The ".jar" files among them, the mods that were on.
    std::vector<std::string> enabled;
};
Q7_RECORD(BisectSnapshot, at, names, enabled);

struct RoundInfo {
    std::uint32_t round = 0;
    std::uint32_t estimate = 0;
    std::uint64_t enabled = 0;
    std::uint64_t total = 0;
    /// "verify", "baseline", "search" or "library".
    std::string phase;
};
Q7_RECORD(RoundInfo, round, estimate, enabled, total, phase);

struct RoundLog {
    RoundInfo info;
    bool crashed = false;
    double secs = 0;
    std::optional<std::string> why;
    /// The mods that were on, dependencies included.
    std::vector<std::string> on;
};
Q7_RECORD(RoundLog, info, crashed, secs, why, on);

struct Culprit {
    std::string file;
    std::optional<std::string> name;
    std::vector<std::string> ids;
};
Q7_RECORD(Culprit, file, name, ids);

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
Q7_RECORD(BisectReport, outcome, culprits, with_deps, total_mods, rounds, secs, log, restored_identical, at);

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

struct BisectEstimate {
    std::uint64_t mods = 0;
    std::uint64_t candidates = 0;
    std::uint32_t rounds = 0;
    std::optional<double> startup_secs;
    double secs_per_round = 0;
    std::uint32_t minutes = 0;
};
Q7_RECORD(BisectEstimate, mods, candidates, rounds, startup_secs, secs_per_round, minutes);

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

struct ModGraph {
    /// One per ".jar" file of the mods folder, by file name.
    std::vector<ModNode> nodes;
    /// For each node, the nodes it needs.
    std::vector<std::set<std::size_t>> deps;
};

using NodeSet = std::set<std::size_t>;

/// The ".jar" files of the folder, each read.
std::vector<ModNode> list_mod_nodes(const fs::path& mods_dir);
/// Of two nodes with the same id, the later one is the one that is needed.
ModGraph build_mod_graph(std::vector<ModNode> nodes);
NodeSet dependency_closure(const ModGraph& graph, const NodeSet& set);
/// The mods that no other mod needs, and every mod out of their reach, such as those that need each other in a cycle.
std::vector<std::size_t> bisect_candidates(const ModGraph& graph);

/// Files whose state differs from what `enabled` asks are renamed; a file that has both names is left alone.
Result<void> apply_enabled_set(const fs::path& mods_dir, const ModGraph& graph, const NodeSet& enabled);

/// The first line that holds a crash marker, trimmed and cut to 200 characters.
std::optional<std::string> find_crash_marker(std::string_view text);

/// The end of a log, as valid UTF-8; none of one that was last written before `since`, such as the `latest.log` of
/// the crash that the bisect looks for.
std::string read_tail_written_since(const fs::path& path, std::uint64_t limit, Timestamp since);

/// The outcome of one start of the game.
struct RoundResult {
    bool crashed = false;
    std::optional<std::string> why;
};

ErrorInfo bisect_cancelled_error();

/// The rounds of one bisect and what they found.
class BisectSearch {
public:
    /// Starts the game with exactly these mods on; an error is not a crash.
    using Launch = std::function<Result<RoundResult>(const NodeSet& on, const RoundInfo& info)>;
    using Progress = std::function<void(const RoundInfo&)>;

    BisectSearch(ModGraph graph, Launch launch, Progress progress, const std::atomic<bool>& cancel);

    /// Runs the phases in order and gives the report, without `restoredIdentical`. Cancelling gives the outcome
    /// `cancelled`; any other error of a round is returned.
    Result<BisectReport> run();

    /// One round with `enabled` and what it needs; a set that was tried before is answered without a start.
    Result<bool> round(const NodeSet& enabled, std::string_view phase);
    Result<std::vector<std::size_t>> search(const std::vector<std::size_t>& candidates, const NodeSet& base,
                                            std::string_view phase);

    const ModGraph& graph() const { return graph_; }

private:
    ModGraph graph_;
    Launch launch_;
    Progress progress_;
    const std::atomic<bool>& cancel_;
    std::vector<RoundLog> log_;
    std::map<NodeSet, bool> tested_;
    std::uint32_t round_ = 0;
    std::uint32_t estimate_ = 0;
};

std::uint32_t initial_bisect_estimate(std::size_t candidates);

/// How long the game took to reach its title screen in its latest launch logs, in seconds with one decimal.
std::optional<double> newest_startup_secs(const fs::path& launch_logs_dir);
BisectEstimate estimate_bisect(const DataPaths& paths, std::string_view id);

} // namespace q7::diag
