/*
 * Turns an instance id into its folder name and game directory, refusing one without a record. The
 * idle variant builds on that lookup and also refuses while the game runs or its folder is in use.
 */
#include "app/worlds/game_folder.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "app/play/running_games.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/files.hpp"

namespace q7::app {

Result<GameFolder> instance_game_dir(AppState& app, std::string_view id)
{
    const auto name = TRY(normalize_rel_path(id)).str();
    // Normalizing has made "a/" into "a"; a slash still left would name something deeper than an
    // instance's folder.
    if (name.contains('/') || !os::path_exists(app.paths().instance_json_path(name))) {
        return ErrorInfo(ErrorCode::not_found, "instance not found").with_detail("instance", id);
    }
    return GameFolder{name, app.paths().game_dir(name)};
}

Result<GameFolder> idle_game_dir(AppState& app, std::string_view id)
{
    auto game = TRY(instance_game_dir(app, id));
    if (app.part<RunningGames>().contains(game.id)) {
        return ErrorInfo::refusal("gameRunning", "close the game first");
    }
    TRY(refuse_while_game_folder_in_use(app.paths(), game.id));
    return game;
}

} // namespace q7::app
