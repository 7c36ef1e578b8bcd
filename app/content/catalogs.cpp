/*
 * Keeps one set of catalog clients in the app state, and builds the install contexts that jobs
 * work with around it.
 */
#include "app/content/catalogs.hpp"

#include "app/core/app_state.hpp"
#include "q7-base/threads.hpp"

namespace q7::app {
namespace {

struct SharedCatalogs : content::Catalogs {
    explicit SharedCatalogs(AppState& app) : Catalogs(from_env(app.http(), app.paths().home())) {}
};

} // namespace

const content::Catalogs& catalogs(AppState& app)
{
    return app.part<SharedCatalogs>();
}

content::InstallContext install_context(AppState& app, ProgressReporter progress)
{
    return {catalogs(app), app.instances(), app.objects(), std::move(progress)};
}

void run_together(const std::vector<std::function<void()>>& requests)
{
    // One worker for each request, so that none queues behind a slow one.
    parallel_for(requests.size(), requests.size(), [&](std::size_t index) { requests[index](); });
}

} // namespace q7::app
