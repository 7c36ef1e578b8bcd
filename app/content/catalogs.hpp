#pragma once

#include "q7-content/install/context.hpp"

namespace q7::app {

class AppState;

/// The launcher's one set of catalog clients.
const content::Catalogs& catalogs(AppState& app);

content::InstallContext install_context(AppState& app, ProgressReporter progress = {});

/// Runs requests side by side, so that the slowest alone is waited for.
void run_together(const std::vector<std::function<void()>>& requests);

} // namespace q7::app
