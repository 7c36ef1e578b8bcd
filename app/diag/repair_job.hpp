#pragma once

#include "app/core/jobs.hpp"
#include "q7-diag/repair.hpp"

namespace q7::app {

class AppState;

struct FullRepair {
    diag::RepairReport content;
    std::uint64_t version_checked = 0;
    std::uint64_t version_fetched = 0;
};

/// Hashes every file of the instance's game version and content again, and mends what is damaged, in the store and in
/// every instance that shares it. The caller holds the instance.
Result<FullRepair> repair_instance_files(AppState& app, const Instance& instance, const ProgressReporter& progress);

/// The same as an exclusive job.
Result<JobId> start_repair_job(AppState& app, std::string_view id);

} // namespace q7::app
