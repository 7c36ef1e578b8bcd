#pragma once

#include "q7-content/install/context.hpp"
#include "q7-pack/import/scan.hpp"

namespace q7::pack {

struct ImportRequest {
    /// Of the choice.
    std::string key;
    /// The `file`s of mods with the verdict `unknown` that the player wants all the same.
    std::vector<std::string> include;
    /// When it is missing, blank or too long, the instance is named after the choice.
    std::optional<std::string> name;
    /// The source's files are the import's own, as an unpacked archive's are: what the instance takes is moved out of
    /// them rather than copied, so that the import needs no room beyond what they already fill.
    bool move_files = false;
};

struct Imported {
    std::string instance_id;
    std::size_t mods = 0;
    std::size_t worlds = 0;
    /// Sentences, and the names of `ImportNote`s.
    std::vector<std::string> warnings;
};

/// Makes a new instance of one choice. Worlds and settings are copied or moved; mods and zipped packs go through the
/// store and are recorded. The game itself is not installed. The instance is made whole or not at all.
Result<Imported> import_instance(const content::InstallContext& context, const FolderScan& scan,
                                 const ImportRequest& request);

} // namespace q7::pack
