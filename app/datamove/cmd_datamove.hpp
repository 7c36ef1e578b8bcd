#pragma once

namespace q7::app {

class AppState;
class Commands;

/// Whether anything is at work that writes into the data folder: a job or a game.
bool data_folder_in_use(AppState& app);

void register_datamove_commands(Commands& commands);

} // namespace q7::app
