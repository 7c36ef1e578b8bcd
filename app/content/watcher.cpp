#include "app/content/watcher.hpp"

#include "app/core/app_state.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-store/instances.hpp"

namespace q7::app {
namespace {

constexpr Duration poll_interval = 1s;

/// The instance being watched, and the thread that watches it, which stops when it is replaced.
struct ContentWatch {
    std::string instance;
    std::jthread thread;
};

void watch_content_loop(AppState& app, const std::string& instance, std::uint64_t fingerprint,
                        const std::stop_token& stop)
{
    std::stop_source ended;
    const std::stop_callback on_stop(stop, [&] { ended.request_stop(); });
    const std::stop_callback on_quit(app.quitting(), [&] { ended.request_stop(); });
    while (sleep_for(ended.get_token(), poll_interval)) {
        const auto current = content::content_file_names(app.instances().game_dir(instance));
        if (std::exchange(fingerprint, current) != current) {
            app.emit(content_changed_event, instance);
        }
    }
}

} // namespace

Result<void> watch_content(AppState& app, const std::string& id)
{
    TRY(normalize_rel_path(id));
    auto& slot = app.part<Guarded<ContentWatch>>();
    // The instance is named first, so that a watch that cannot start leaves none running until the next.
    *slot.lock() = ContentWatch{.instance = id};
    // Taken before the answer, so that no change after it is missed.
    const auto fingerprint = content::content_file_names(app.instances().game_dir(id));
    auto thread = TRY(try_spawn_thread("q7-content-watch", [&app, id, fingerprint](const std::stop_token& stop) {
        watch_content_loop(app, id, fingerprint, stop);
    }));
    slot.lock()->thread = std::move(thread);
    return {};
}

void unwatch_content(AppState& app, std::string_view id)
{
    std::jthread ending;
    if (const auto watch = app.part<Guarded<ContentWatch>>().lock(); watch->instance == id) {
        ending = std::exchange(*watch, {}).thread;
    }
}

} // namespace q7::app
