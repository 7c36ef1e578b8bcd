#pragma once

// Player heads from the catalog, and the game command that gives one.

#include "app/catalog/hub_pages.hpp"

namespace q7::app {

class Commands;

/// What the catalog answers for one head. Only the commands are used.
struct HeadGive {
    std::string id;
    std::string title;
    /// By a short label of the game versions that each form suits.
    std::map<std::string, std::string> commands;
    /// The form that the catalog chose for the game version asked for.
    std::optional<std::string> command;
    std::optional<std::string> command_key;
    std::string source_url;
};
Q7_RECORD_WITH(HeadGive, (snake_case, defaulted), id, title, commands, command, command_key, source_url);

/// The catalog's choice when it is a usable command, else the form for current game versions.
Result<std::string> head_command(HeadGive give);

void register_head_commands(Commands& commands);

} // namespace q7::app
