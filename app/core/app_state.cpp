/*
 * Holds the state behind the shared application object: paths, settings, jobs, two thread pools,
 * and a table of parts made on demand. A part is looked up by its type, made once, and listed in
 * the order in which the parts were finished. On destruction the work is waited for first, and
 * then the parts are released, newest first.
 */
#include "app/core/app_state.hpp"

#include "app/core/jobs.hpp"
#include "app/core/settings.hpp"
#include "q7-base/threads.hpp"

namespace q7::app {

struct AppState::Parts {
    Parts(fs::path home, Desktop& host) : paths(std::move(home)), desktop(host) {}

    DataPaths paths;
    Desktop& desktop;
    std::stop_source quit;
    // Members are initialized in the order of their declaration, so `paths` has to stay above this
    // one.
    SettingsStore settings{paths.home() / "settings.json"};
    std::optional<Jobs> jobs;

    Guarded<std::map<std::type_index, Lazy<void*>>> features;
    /// In the order of their making, so each comes after those that it uses.
    Guarded<std::vector<std::shared_ptr<void>>> owned;

    ThreadPool background;
    ThreadPool in_order{1};
};

AppState::AppState(fs::path home, Desktop& desktop) : parts_(std::make_unique<Parts>(std::move(home), desktop))
{
    // `Jobs` receives this object, so it is made only once `parts_` is set.
    parts_->jobs.emplace(*this);
}

AppState::~AppState()
{
    shut_down(Deadline::max());
    // The list is moved out so that its lock is free while parts are destroyed. They are popped
    // one by one because a vector promises no order for destroying its elements.
    for (auto owned = std::exchange(*parts_->owned.lock(), {}); !owned.empty();) {
        owned.pop_back();
    }
}

const DataPaths& AppState::paths() const
{
    return parts_->paths;
}

Desktop& AppState::desktop() const
{
    return parts_->desktop;
}

SettingsStore& AppState::settings() const
{
    return parts_->settings;
}

Jobs& AppState::jobs() const
{
    return *parts_->jobs;
}

void AppState::run_in_background(std::string name, std::move_only_function<void()> work)
{
    parts_->background.run(std::move(name), std::move(work));
}

void AppState::run_in_order(std::string name, std::move_only_function<void()> work)
{
    parts_->in_order.run(std::move(name), std::move(work));
}

std::stop_token AppState::quitting() const
{
    return parts_->quit.get_token();
}

void AppState::quit()
{
    parts_->quit.request_stop();
}

bool AppState::shut_down(Deadline deadline)
{
    quit();
    jobs().wait_for_move();
    // Both waits share one point in time; if the ordered queue misses it, the background pool is
    // not waited for.
    return parts_->in_order.wait_idle(deadline) && parts_->background.wait_idle(deadline);
}

void* AppState::find_part(std::type_index type, std::shared_ptr<void> (*make)(AppState&))
{
    // The table is unlocked again before `make` runs: a part may ask for others, or take its time.
    auto& slot = (*parts_->features.lock())[type];
    // The slot stays valid without the lock, since inserting into a map moves no entries. If
    // making A asks for B, B is listed first, so A is destroyed before it.
    return slot.get([&] {
        auto made = make(*this);
        return parts_->owned.lock()->emplace_back(std::move(made)).get();
    });
}

} // namespace q7::app
