#pragma once

// A performance level for an instance: its preset mods, marked "perf", and its game options, whose earlier values
// are kept so that switching the level off gives the player's own back.

#include "app/core/jobs.hpp"
#include "q7-perf/presets.hpp"

#include <memory>

namespace q7::app {

/// Loaded once, on first use; a failed load is tried again by the next caller.
Result<std::shared_ptr<const perf::PerfData>> cached_perf_data(AppState& app);

/// None switches the level off. Refused for an unknown level or a busy instance.
Result<JobId> start_perf_job(AppState& app, const std::string& id, const std::optional<std::string>& level);

/// The body of that job: "perf:<level>", "installed:<n>", "removed:<n>", "options:<n>", then "optionsOnly" when
/// there is no preset, a "kept:<slug>" for each preset mod that the player has already, and "warn:" notes.
Result<Notes> apply_perf_level(AppState& app, const std::string& id, const std::optional<std::string>& level,
                               const Job& job);

} // namespace q7::app
