#pragma once

#include "app/core/desktop.hpp"
#include "app/core/event.hpp"
#include "q7-base/record.hpp"
#include "q7-model/paths.hpp"

#include <functional>
#include <memory>
#include <stop_token>
#include <typeindex>

namespace q7::net {
class HttpClient;
}

namespace q7::store {
class FileIndex;
class InstanceStore;
class ObjectStore;
} // namespace q7::store

namespace q7::app {

class Jobs;
class SettingsStore;

/// Owns what commands and jobs share for the life of the process; any thread may use it. Making one reads
/// `settings.json` and nothing else: what costs time is made when it is first needed.
class AppState {
public:
    AppState(fs::path home, Desktop& desktop);
    /// Waits for all work to end.
    ~AppState();

    const DataPaths& paths() const;
    Desktop& desktop() const;
    SettingsStore& settings() const;
    Jobs& jobs() const;

    net::HttpClient& http();
    store::InstanceStore& instances();
    store::ObjectStore& objects();
    store::FileIndex& file_index();

    /// The one `T` of this launcher: a feature's table or client, which guards its own data. Its first user makes it,
    /// as `T(app)` or else `T()`, while others wait.
    ///
    ///     app.part<RunningGames>().stop(id);
    template <class T>
    T& part()
    {
        return *static_cast<T*>(find_part(typeid(T), [](AppState& app) -> std::shared_ptr<void> {
            if constexpr (!std::is_aggregate_v<T> && std::constructible_from<T, AppState&>) {
                return std::make_shared<T>(app);
            } else {
                return std::make_shared<T>();
            }
        }));
    }

    template <class Payload>
    void emit(Event<Payload> event, const std::type_identity_t<Payload>& payload = {}) const
    {
        desktop().emit(event.name, json::compact(payload));
    }

    /// Runs `work` on a thread of its own. If it can take long, it watches `quitting()`.
    void run_in_background(std::string name, std::move_only_function<void()> work);
    /// Runs quick `work` after all that was handed to this function before.
    void run_in_order(std::string name, std::move_only_function<void()> work);

    /// Set once the launcher is on its way out.
    std::stop_token quitting() const;
    /// Sets `quitting()`, so that work under way winds up and what would begin does not.
    void quit();
    /// Quits, and returns whether all work ended before `deadline`. A move of the data folder that has begun is waited
    /// for to its end, however long it takes.
    bool shut_down(Deadline deadline);

private:
    struct Parts;

    void* find_part(std::type_index type, std::shared_ptr<void> (*make)(AppState&));

    std::unique_ptr<Parts> parts_;
};

} // namespace q7::app
