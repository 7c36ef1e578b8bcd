#pragma once

#include "app/core/jobs.hpp"
#include "q7-base/guarded.hpp"
#include "q7-diag/bisect.hpp"
#include "q7-diag/bisect_estimate.hpp"

#include <atomic>
#include <map>
#include <memory>

namespace q7::app {

class AppState;

inline constexpr Event<diag::BisectEvent> bisect_event{"q7-bisect"};

/// How long a round gives the game. Parameters, so that tests need not wait them out.
struct RoundTimes {
    /// From the start of the game to its title screen.
    Duration title = 240s;
    /// How long a game that reached its title screen is watched for a late crash.
    Duration after_title = 5s;
    Duration poll = 1s;
    Duration after_title_poll = 500ms;
    /// For a game that was up to close its windows; for a cancelled one, less.
    Duration close_grace = 25s;
    Duration cancel_grace = 10s;
};

/// The running bisects: `app.part<Bisects>()`.
class Bisects {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    /// `Q7_BISECT_WATCH_MS` shortens the watch after the title screen.
    Bisects();

    void set_flag(const std::string& id, Flag flag);
    /// False when no bisect of the instance runs.
    bool cancel(std::string_view id);
    void set_round(const std::string& id, const diag::RoundInfo& info);
    std::optional<diag::RoundInfo> round(std::string_view id) const;
    /// Once the job has ended.
    void forget(std::string_view id, const Flag& flag);

    RoundTimes times;

private:
    Guarded<std::map<std::string, Flag, std::less<>>> flags_;
    Guarded<std::map<std::string, diag::RoundInfo, std::less<>>> rounds_;
};

/// A refused start changes nothing; the job, once accepted, forgets the old result.
Result<JobId> bisect_start(AppState& app, std::string_view id);
Result<diag::BisectStatus> bisect_status(AppState& app, std::string_view id);
Result<void> bisect_cancel(AppState& app, std::string_view id);
/// Switches the culprits off, and gives their file names.
Result<std::vector<std::string>> bisect_disable(AppState& app, std::string_view id);
Result<void> bisect_dismiss(AppState& app, std::string_view id);
Result<diag::BisectEstimate> bisect_estimate(AppState& app, std::string_view id);

/// Puts back the mods of every idle instance that a bisect left switched off, as when the launcher died in one.
void restore_interrupted_bisects(AppState& app, std::span<const std::string> ids);

} // namespace q7::app
