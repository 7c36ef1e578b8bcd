/*
 * Maps instances to stop sources. Each method takes the lock for itself, so an answer from
 * `contains` or `empty` may be outdated by the time it is used.
 */
#include "app/play/running_games.hpp"

namespace q7::app {

std::stop_token RunningGames::add(const std::string& instance)
{
    // A fresh source replaces an old one, whose stop request would otherwise end the new game at
    // once.
    return games_.lock()->insert_or_assign(instance, std::stop_source()).first->second.get_token();
}

void RunningGames::remove(const std::string& instance)
{
    games_.lock()->erase(instance);
}

bool RunningGames::contains(std::string_view instance) const
{
    return games_.lock()->contains(instance);
}

bool RunningGames::empty() const
{
    return games_.lock()->empty();
}

Result<void> RunningGames::request_stop(std::string_view instance)
{
    const auto games = games_.lock();
    const auto game = games->find(instance);
    if (game == games->end()) {
        return ErrorInfo(ErrorCode::not_found, "the game is not running").with_detail("instance", instance);
    }
    // Callbacks on the token run inside this call, with the table still locked.
    game->second.request_stop();
    return {};
}

} // namespace q7::app
