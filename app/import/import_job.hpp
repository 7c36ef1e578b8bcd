#pragma once

#include "app/core/jobs.hpp"
#include "app/import/sources.hpp"
#include "q7-pack/import/import_instance.hpp"

namespace q7::app {

/// Makes an instance of one choice of a scanned source, selects it and installs its game.
Result<JobId> start_import_job(AppState& app, ImportSource source, pack::ImportRequest request);

} // namespace q7::app
