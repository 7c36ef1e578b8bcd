#pragma once

#include "q7-base/error.hpp"
#include "q7-base/guarded.hpp"

#include <map>
#include <stop_token>
#include <string>

namespace q7::app {

/// The instances whose game a launch job is watching: `app.part<RunningGames>()`.
class RunningGames {
public:
    /// Gives the token by which `request_stop` reaches the job. A request that comes before the job looks is kept.
    std::stop_token add(const std::string& instance);
    void remove(const std::string& instance);

    bool contains(std::string_view instance) const;
    bool empty() const;

    /// Returns at once: it is the job that ends the game.
    Result<void> request_stop(std::string_view instance);

private:
    Guarded<std::map<std::string, std::stop_source, std::less<>>> games_;
};

} // namespace q7::app
