#pragma once

// Building schematics of the catalog, which go into the folder where a building mod reads them, with the mods that
// they need if the player wishes.

#include "q7-content/hub/records.hpp"
#include "q7-model/instance.hpp"

namespace q7::app {

class Commands;

/// Where a schematic file goes, relative to the game folder: WorldEdit's folder for its own formats, unless the
/// entry names only Litematica.
std::string schematic_folder(std::string_view file_name, const std::vector<std::string>& needs);

/// Whether the instance has a mod of that id, by its records or by the names of its files.
bool instance_has_mod(const fs::path& game_dir, const Instance& instance, std::string_view mod_id);

/// The entry's primary file, else its first.
Result<content::HubFile> pick_schematic_file(const content::HubProject& entry);

void register_schematic_commands(Commands& commands);

} // namespace q7::app
