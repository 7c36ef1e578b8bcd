#pragma once

#include "q7-base/time.hpp"
#include "q7-diag/bisect.hpp"
#include "q7-diag/mod_graph.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace q7::diag {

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

} // namespace q7::diag
