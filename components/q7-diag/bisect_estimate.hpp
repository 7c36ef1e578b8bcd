#pragma once

#include "q7-base/record.hpp"
#include "q7-model/paths.hpp"

#include <optional>
#include <string_view>

namespace q7::diag {

struct BisectEstimate {
    std::uint64_t mods = 0;
    std::uint64_t candidates = 0;
    std::uint32_t rounds = 0;
    std::optional<double> startup_secs;
    double secs_per_round = 0;
    std::uint32_t minutes = 0;
};
Q7_RECORD(BisectEstimate, mods, candidates, rounds, startup_secs, secs_per_round, minutes);

/// How long the game took to reach its title screen in its latest launch logs, in seconds with one decimal.
std::optional<double> newest_startup_secs(const fs::path& launch_logs_dir);
BisectEstimate estimate_bisect(const DataPaths& paths, std::string_view id);

} // namespace q7::diag
