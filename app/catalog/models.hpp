#pragma once

// Model files of the catalog, which a mod of the game loads from a folder that the entry names.

#include "q7-content/hub/records.hpp"
#include "q7-model/rel_path.hpp"

namespace q7::app {

class Commands;

struct ModelEntry {
    /// Below the game folder.
    RelPath target;
    /// The mods that the model needs; four at most.
    std::vector<std::string> needs;
    /// What to do in the game to see it.
    std::string reload_hint;
};

/// The entry's model data; an entry of another action, or a folder that leads away, is refused.
Result<ModelEntry> read_model_entry(const content::HubItem& item);

void register_model_commands(Commands& commands);

} // namespace q7::app
