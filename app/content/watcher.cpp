#include "app/content/watcher.hpp"

#include "app/core/app_state.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

constexpr Duration poll_interval = 1s;

struct ContentWatch {
    std::string instance;
    std::stop_source stop;
};

void watch_content_loop(AppState& app, ContentWatch watch, std::uint64_t fingerprint)
{
    const std::stop_callback on_quit(app.quitting(), [&] { watch.stop.request_stop(); });
    while (sleep_for(watch.stop.get_token(), poll_interval)) {
        const auto current = content::content_file_names(app.instances().game_dir(watch.instance));
        if (std::exchange(fingerprint, current) != current) {
            app.emit(content_changed_event, watch.instance);
        }
    }
}

} // namespace

Result<void> watch_content(AppState& app, const std::string& id)
{
    TRY(normalize_rel_path(id));
    const ContentWatch watch{.instance = id};
    std::exchange(*app.part<Guarded<ContentWatch>>().lock(), watch).stop.request_stop();
    // Taken before the answer, so that no change after it is missed.
    const auto fingerprint = content::content_file_names(app.instances().game_dir(id));
    app.run_in_background("q7-content-watch", [=, &app] { watch_content_loop(app, watch, fingerprint); });
    return {};
}

void unwatch_content(AppState& app, std::string_view id)
{
    if (const auto watch = app.part<Guarded<ContentWatch>>().lock(); watch->instance == id) {
        watch->stop.request_stop();
    }
}

} // namespace q7::app
